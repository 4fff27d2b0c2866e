// The program itself: it starts, shows its window and keeps running until it
// is told to quit.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

namespace {

TEST(Program, StartsAndRunsItsLoop) {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const QString program = QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("app/kestravo"));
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

}  // namespace
