// The program itself: it starts, shows its window on a display of its own and
// runs its loop until the user quits it.

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// Under load the start-up of a sanitized build takes seconds; these only bound a hang.
constexpr int kPatienceMs = 60000;

// An X server of its own, on the first free display, ended with the test.
class TDisplay {
 public:
  explicit TDisplay(const QString& server) {
    process_.start(server,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && process_.waitForReadyRead(kPatienceMs)) number += process_.readAllStandardOutput();
    if (number.contains('\n')) name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  }
  ~TDisplay() {
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(10000);
  }
  TDisplay(const TDisplay&) = delete;
  TDisplay& operator=(const TDisplay&) = delete;

  // Empty when the server did not start.
  const QString& Name() const { return name_; }
  std::string Errors() { return process_.readAllStandardError().toStdString(); }

 private:
  QProcess process_;
  QString name_;
};

TEST(Program, StartsAndRunsItsLoop) {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QString program = QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("app/kestravo"));
  if (!QFileInfo::exists(program)) GTEST_SKIP() << "the program is not built";
  EXPECT_TRUE(QFileInfo::exists(QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("app/Kestravo.html"))))
      << "the help file is not beside the program";
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
  if (server.isEmpty() || xdotool.isEmpty())
    GTEST_SKIP() << "Xvfb and xdotool show and drive the program's window (scripts/setup-debian.sh installs them)";

  TDisplay display(server);
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start: " << display.Errors();
  // What the program leaks at exit inside system libraries that keep caches, as for the tests.
  const std::string suppressions = kestravo::testsupport::MakeTestDir() + "/lsan.supp";
  kestravo::testsupport::WriteFileBytes(suppressions, "leak:libfontconfig.so\nleak:libdbus-1.so\n");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("DISPLAY"), display.Name());
  environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
  environment.insert(QStringLiteral("LSAN_OPTIONS"),
                     QStringLiteral("suppressions=") + QString::fromStdString(suppressions));

  // xdotool on that display; its output, trimmed.
  const auto drive = [&](const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(xdotool, arguments);
    tool.waitForFinished(kPatienceMs);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  };

  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(kPatienceMs));
  const QString pid = QString::number(process.processId());
  struct TEnd {
    QProcess& Process;
    ~TEnd() {
      if (Process.state() == QProcess::NotRunning) return;
      Process.kill();
      Process.waitForFinished(10000);
    }
  } end{process};
  const auto errors = [&process] { return process.readAllStandardError().toStdString(); };
  // A visible window of the program with this title, once it appears.
  const auto waitForWindow = [&](const QString& titlePattern) {
    QString id;
    QElapsedTimer waited;
    waited.start();
    while (id.isEmpty() && process.state() == QProcess::Running && !waited.hasExpired(kPatienceMs)) {
      id = drive({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                  QStringLiteral("--name"), titlePattern})
               .section(QLatin1Char('\n'), 0, 0);
      if (id.isEmpty()) QTest::qWait(100);
    }
    return id;
  };

  // The main window appears, at its size, under its title.
  const QString window = waitForWindow(QStringLiteral("^KESTRAVO Version 3.2"));
  ASSERT_FALSE(window.isEmpty()) << "no main window; the program "
                                 << (process.state() == QProcess::Running ? "still runs" : "ended") << ":\n"
                                 << errors();
  const QString geometry = drive({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
  EXPECT_TRUE(geometry.contains(QStringLiteral("WIDTH=804")) && geometry.contains(QStringLiteral("HEIGHT=596")))
      << geometry.toStdString();

  // Its loop answers the user: a right click on the background asks, "o" answers "Oui".
  drive({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("150"), QStringLiteral("440"),
         QStringLiteral("click"), QStringLiteral("3")});
  const QString question = waitForWindow(QStringLiteral("^Confirmation"));
  ASSERT_FALSE(question.isEmpty()) << "no question after the right click:\n" << errors();
  // A key may come before the question is the active window: it goes again until it answers.
  QElapsedTimer answering;
  answering.start();
  while (process.state() == QProcess::Running && !answering.hasExpired(kPatienceMs)) {
    drive({QStringLiteral("key"), QStringLiteral("o")});
    process.waitForFinished(1000);
  }

  // The loop ends, the windows go and the program returns 0.
  ASSERT_EQ(process.state(), QProcess::NotRunning) << "the program did not end after \"Oui\":\n" << errors();
  const std::string stderrText = errors();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << stderrText;
  EXPECT_EQ(process.exitCode(), 0) << stderrText;
  EXPECT_EQ(stderrText.find("runtime error"), std::string::npos) << stderrText;
  EXPECT_EQ(stderrText.find("Sanitizer"), std::string::npos) << stderrText;
}

QString ProgramPath() {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  return build ? QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("app/kestravo")) : QString();
}

// True once the process has its own handler for the signal (SigCgt in /proc).
bool CatchesSignal(qint64 pid, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigCgt:")) continue;
    bool ok = false;
    const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
    return ok && (mask >> (signal - 1) & 1) != 0;
  }
  return false;
}

struct PlatformCase {
  const char* Name;
  bool OnXvfb;           // a private X server, as on a desktop
  const char* Platform;  // QT_QPA_PLATFORM
};

void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.Name; }

class ProgramEnd : public ::testing::TestWithParam<PlatformCase> {};

// Told to terminate (the session ending, kill), the program ends its loop, frees
// its windows and exits with 0; in the sanitizer build that also means no leak
// report, the system libraries' caches being suppressed as in the tests.
TEST_P(ProgramEnd, EndsWithZeroOnSigterm) {
  const QString program = ProgramPath();
  ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));

  QProcess server;
  struct StopServer {
    QProcess& server;
    ~StopServer() {
      if (server.state() == QProcess::NotRunning) return;
      server.terminate();
      server.waitForFinished(10000);
    }
  } stopServer{server};
  if (GetParam().OnXvfb) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "no Xvfb here (package xvfb)";
    // -displayfd picks a free display and writes its number.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.canReadLine() || server.state() != QProcess::Running; }, 20000));
    const QByteArray display = server.readLine().trimmed();
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
  }
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(GetParam().Platform));

  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));
  // The handler is in place before the loop starts; then the loop runs a while.
  EXPECT_TRUE(QTest::qWaitFor([&] { return CatchesSignal(process.processId(), SIGTERM); }, 30000))
      << "no SIGTERM handler";
  EXPECT_FALSE(process.waitForFinished(1000));
  ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(30000));
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(10000);
  }
  const QByteArray errors = process.readAllStandardError();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
  EXPECT_FALSE(errors.contains("LeakSanitizer")) << errors.toStdString();
  EXPECT_FALSE(errors.contains("runtime error")) << errors.toStdString();
  EXPECT_FALSE(errors.contains("AddressSanitizer")) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Platforms, ProgramEnd,
                         // A list as users set it: no Wayland here, so X11 it is.
                         ::testing::Values(PlatformCase{"Offscreen", false, "offscreen"},
                                           PlatformCase{"X11", true, "xcb"},
                                           PlatformCase{"WaylandOrX11", true, "wayland;xcb"}),
                         [](const ::testing::TestParamInfo<PlatformCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
