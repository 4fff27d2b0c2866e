#pragma once
// The program itself as a process, as a patient-record system would start it:
// no display at all, a French locale, a minute before it is taken for hung.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <functional>

namespace kestravo::app::apptest {

struct TRun {
  int Status = -1;
  QString Out, Err;
  QByteArray OutBytes;
};

inline QString Program() {
  return QString::fromLocal8Bit(std::getenv("KESTRAVO_BUILD_DIR")) + QStringLiteral("/app/kestravo");
}

// A wrapper that runs the program through a shell line, where "$@" is the
// program and its arguments; none for an empty line.
inline QStringList Shell(const QString& line) {
  return line.isEmpty() ? QStringList{}
                        : QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), line, QStringLiteral("sh")};
}

// The program as a patient-record system would start it: no display at all;
// `wrapper` (a command and its arguments) starts it when given, and `change`
// adjusts the environment.
inline TRun RunProgram(const QStringList& arguments, const QStringList& wrapper = {},
                       const std::function<void(QProcessEnvironment&)>& change = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
  if (change) change(environment);
  process.setProcessEnvironment(environment);
  if (wrapper.isEmpty())
    process.start(Program(), arguments);
  else
    process.start(wrapper.front(), wrapper.mid(1) + QStringList{Program()} + arguments);
  TRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.OutBytes = process.readAllStandardOutput();
  run.Out = QString::fromUtf8(run.OutBytes);
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace kestravo::app::apptest
