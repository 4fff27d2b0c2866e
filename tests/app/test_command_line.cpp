// The export from the command line: the program itself started with options,
// its output, its status and the file it writes, compared with the window's.

#include "tests/app/AppTestSupport.h"
#include "tests/support/PdfCheck.h"

#include "app/CommandLine.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <filesystem>
#include <regex>

namespace kestravo::app::apptest {
namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  QString Out, Err;
  QByteArray OutBytes;
};

QString Program() { return QString::fromLocal8Bit(std::getenv("KESTRAVO_BUILD_DIR")) + QStringLiteral("/app/kestravo"); }

// The program as a patient-record system would start it: no display at all;
// through the shell line given, where "$@" is the program and its arguments.
TRun RunProgram(const QStringList& arguments, const QString& shellLine = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
  process.setProcessEnvironment(environment);
  if (shellLine.isEmpty())
    process.start(Program(), arguments);
  else
    process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), shellLine, QStringLiteral("sh"), Program()} + arguments);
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

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string WithoutModDate(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex(R"(/ModDate \(D:\d{14}\))"), "");
}

class CommandLine : public TMainWindowFixture {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(Program())) GTEST_SKIP() << "the program is not built";
    TMainWindowFixture::SetUp();
    dir = QString::fromStdString(testsupport::MakeTestDir());
  }
  QString dir;
};

TEST_F(CommandLine, WritesTheSameFileAsTheWindowAndSaysNothing) {
  const QString file = dir + QStringLiteral("/ligne.pdf");
  const TRun run = RunProgram({"--pdf", file, "--nom", "Dupont", "--prenom", QString::fromUtf8("Ma\xC3\xAF" "a"),
                        "--naissance", "01/02/1940", "--oui", "C,A2,Sc"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  ASSERT_TRUE(testsupport::PdfIsValid(file.toStdString()));

  // The same answers given in the window, exported through its button and dialog.
  form->EditNOM->SetText(QStringLiteral("Dupont"));
  form->EditPRENOM->SetText(QString::fromUtf8("Ma\xC3\xAF" "a"));
  form->EditNAISSANCE->SetText(QStringLiteral("01/02/1940"));
  for (kestravo::widgets::TFlatRadioButton* answer : {form->FlatRadioButton7, form->FlatRadioButton6, form->FlatRadioButton1,
                                   form->RadioButton3})
    ClickAnswer(answer);
  EXPECT_EQ(form->Sheet().Score, 4);
  const QString windowFile = dir + QStringLiteral("/fenetre.pdf");
  {
    TModalAnswerer answers([&](QWidget& modal) {
      if (!SaveAs(modal, windowFile)) {
        ADD_FAILURE() << "not the file dialog";
        modal.hide();
      }
    });
    QTest::mouseClick(form->Image9, Qt::LeftButton);
  }
  const std::string fromWindow = testsupport::ReadFileBytes(windowFile.toStdString());
  ASSERT_FALSE(fromWindow.empty());
  EXPECT_EQ(WithoutModDate(testsupport::ReadFileBytes(file.toStdString())), WithoutModDate(fromWindow));
}

TEST_F(CommandLine, DefaultsAreThoseOfAFreshStartAndTheExamDateIsGiven) {
  const QString file = dir + QStringLiteral("/defaut.pdf");
  const TRun run = RunProgram({"--pdf", file, "--examen", "03/04/2026"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const std::string text = testsupport::PdfToText(file.toStdString(), true);
  for (const char* expected : {"AURICULAIRE", "Guillaume", "18/05/1965", "03/04/2026", "1,3"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Hypertension art\xC3\xA9rielle +1\\s*\\n"))) << text;
}

TEST_F(CommandLine, HelpPrintsTheUsageInFrench) {
  const TRun run = RunProgram({"--help"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Utilisation : kestravo"))) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral("--oui"))) << run.Out.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());
}

TEST_F(CommandLine, EachErrorHasItsMessageStatusOneAndNoFile) {
  const QString file = dir + QStringLiteral("/fiche.pdf");
  const struct {
    QStringList Arguments;
    const char* Message;  // UTF-8, the start of standard error
  } cases[] = {
      {{"--pdf", file, "--age", "80"}, "Option inconnue : --age"},
      {{"--pdf", file, "--nom"}, "Valeur manquante apr\xC3\xA8s --nom"},
      {{"--nom", "Dupont"}, "L'option --pdf FICHIER.pdf est obligatoire"},
      {{"--pdf", ""}, "Nom de fichier vide apr\xC3\xA8s --pdf"},
      {{"--pdf", file, "--nom", "A", "--nom", "B"}, "Option donn\xC3\xA9" "e deux fois : --nom"},
      {{"--pdf", file, "--oui", "C,X"}, "Facteur inconnu apr\xC3\xA8s --oui : \xC2\xAB X \xC2\xBB"},
      {{"--pdf", file, "--oui", "c"}, "Facteur inconnu apr\xC3\xA8s --oui : \xC2\xAB c \xC2\xBB"},
      {{"--pdf", file, "--oui", "H,H"}, "Facteur donn\xC3\xA9 deux fois apr\xC3\xA8s --oui : H"},
      {{"--pdf", file, "--oui", "A2,A"}, "Les facteurs A2 (\xC3\xA2ge sup\xC3\xA9rieur \xC3\xA0 75 ans) et A"},
      {{"--pdf", file, "--naissance", "18/05"}, "Date incompl\xC3\xA8te ou mal form\xC3\xA9" "e apr\xC3\xA8s --naissance"},
      {{"--pdf", file, "--examen", "1/2/2026"}, "Date incompl\xC3\xA8te ou mal form\xC3\xA9" "e apr\xC3\xA8s --examen"},
      {{"--pdf", dir + "/absent/fiche.pdf"}, "Impossible de cr\xC3\xA9" "er le fichier "},
      {{"--pdf", "/proc/fiche.pdf"}, "Impossible de cr\xC3\xA9" "er le fichier /proc/fiche.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    const TRun run = RunProgram(c.Arguments);
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.startsWith(QString::fromUtf8(c.Message))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_TRUE(fs::is_empty(dir.toStdString()));
  }
}

// "--pdf -" gives the sheet on standard output, for "| lp" or a record system:
// the same bytes as the file, and no file named "-" anywhere.
TEST_F(CommandLine, ADashWritesTheSheetOnStandardOutput) {
  const QStringList answers = {"--nom", "Dupont", "--prenom", "Jean", "--examen", "03/04/2026", "--oui", "C,D"};
  // Started in the test's folder, where a file named "-" would show.
  const TRun run = RunProgram(QStringList{"--pdf", "-"} + answers, QStringLiteral("cd '%1' && exec \"$@\"").arg(dir));
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  EXPECT_TRUE(fs::is_empty(dir.toStdString()));
  const std::string piped = dir.toStdString() + "/sortie.pdf";
  testsupport::WriteFileBytes(piped, run.OutBytes.toStdString());
  ASSERT_TRUE(testsupport::PdfIsValid(piped));
  const std::string text = testsupport::PdfToText(piped, true);
  for (const char* expected : {"Jean", "03/04/2026"}) EXPECT_NE(text.find(expected), std::string::npos) << text;

  const QString file = dir + QStringLiteral("/fichier.pdf");
  ASSERT_EQ(RunProgram(QStringList{"--pdf", file} + answers).Status, 0);
  EXPECT_EQ(WithoutModDate(run.OutBytes.toStdString()), WithoutModDate(testsupport::ReadFileBytes(file.toStdString())));

  // Standard output on a file opened for appending: the sheet goes after what it held.
  const std::string journal = dir.toStdString() + "/journal";
  testsupport::WriteFileBytes(journal, "avant\n");
  const TRun appended = RunProgram(QStringList{"--pdf", "-"} + answers,
                                   QStringLiteral("exec \"$@\" >> '%1'").arg(QString::fromStdString(journal)));
  ASSERT_EQ(appended.Status, 0) << appended.Err.toStdString();
  const std::string bytes = testsupport::ReadFileBytes(journal);
  ASSERT_EQ(bytes.rfind("avant\n%PDF-1.2", 0), 0u);
  EXPECT_EQ(testsupport::CheckPdfStructure(bytes.substr(6)), "");
  EXPECT_EQ(WithoutModDate(bytes.substr(6)), WithoutModDate(run.OutBytes.toStdString()));
}

// Where the write cannot go on (a file-size limit, a pipe nobody reads, a
// closed standard output) the program says so in French and ends with 1; the
// old sheet stays and nothing is left beside it.
TEST_F(CommandLine, AWriteThatCannotGoOnEndsWithItsMessageAndLeavesTheOldFile) {
  const std::string old = dir.toStdString() + "/ancien.pdf";
  const std::string oldContents = "%PDF-1.2 the sheet written last week\r\n%%EOF\r\n";
  testsupport::WriteFileBytes(old, oldContents);
  const QString tube = dir + QStringLiteral("/tube");
  const struct {
    const char* Case;
    QString Shell;
    QString File;
    const char* Message;  // UTF-8, the whole of standard error
  } cases[] = {
      {"size limit, old file", QStringLiteral("ulimit -f 8 && exec \"$@\""), QString::fromStdString(old),
       "Erreur d'\xC3\xA9" "criture dans le flux\n"},
      {"size limit, new file", QStringLiteral("ulimit -f 8 && exec \"$@\""), dir + QStringLiteral("/nouveau.pdf"),
       "Erreur d'\xC3\xA9" "criture dans le flux\n"},
      // Opened both ways first so that opening it for writing does not wait; then its only reader goes.
      {"pipe without reader",
       QStringLiteral("mkfifo '%1' && exec 4<>'%1' 5>'%1' 4<&- && rm '%1' && exec \"$@\" >&5").arg(tube),
       QStringLiteral("-"), "Erreur d'\xC3\xA9" "criture dans le flux\n"},
      {"closed standard output", QStringLiteral("exec \"$@\" >&-"), QStringLiteral("-"),
       "Impossible de cr\xC3\xA9" "er le fichier /dev/stdout\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const TRun run = RunProgram({"--pdf", c.File}, c.Shell);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err.toStdString(), c.Message);
    EXPECT_EQ(testsupport::ReadFileBytes(old), oldContents);
    EXPECT_EQ(FolderEntries(dir.toStdString()), std::vector<std::string>{"ancien.pdf"});
  }
}

}  // namespace
}  // namespace kestravo::app::apptest
