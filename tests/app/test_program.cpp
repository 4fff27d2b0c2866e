// The program itself: it starts, shows its window and keeps running until it
// is told to quit.

#include <gtest/gtest.h>

#include <QDir>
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

TEST(Program, StartsAndRunsItsLoop) {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QString program = ProgramPath();
  if (!QFileInfo::exists(program)) GTEST_SKIP() << "the program is not built";
  EXPECT_TRUE(QFileInfo::exists(QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("app/Kestravo.html"))))
      << "the help file is not beside the program";

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
  process.setProcessEnvironment(environment);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));
  // Running after start-up: windows created, the loop waits for the user.
  EXPECT_FALSE(process.waitForFinished(3000)) << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.state(), QProcess::Running);
  process.kill();
  process.waitForFinished(10000);
  const QByteArray errors = process.readAllStandardError();
  EXPECT_FALSE(errors.contains("runtime error")) << errors.toStdString();
  EXPECT_FALSE(errors.contains("AddressSanitizer")) << errors.toStdString();
}

struct PlatformCase {
  const char* Name;
  bool OnXvfb;  // the X11 platform on a private X server, as on a desktop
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
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.canReadLine() || server.state() != QProcess::Running; }, 20000));
    const QByteArray display = server.readLine().trimmed();
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  } else {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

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
                         ::testing::Values(PlatformCase{"Offscreen", false}, PlatformCase{"X11", true}),
                         [](const ::testing::TestParamInfo<PlatformCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
