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
};

QString Program() { return QString::fromLocal8Bit(std::getenv("KESTRAVO_BUILD_DIR")) + QStringLiteral("/app/kestravo"); }

// The program as a patient-record system would start it: no display at all;
// extra settles variables of its environment.
TRun RunProgram(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : extra.keys()) environment.insert(name, extra.value(name));
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
  process.setProcessEnvironment(environment);
  process.start(Program(), arguments);
  TRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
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

TEST_F(CommandLine, WritesTheSheetAndNothingElse) {
  // The user's configuration and home are folders of their own: the sheet is
  // the only file the run may leave anywhere.
  const QString config = dir + QStringLiteral("/config");
  const QString home = dir + QStringLiteral("/home");
  const QString out = dir + QStringLiteral("/out");
  for (const QString& folder : {config, home, out}) ASSERT_TRUE(QDir().mkpath(folder));
  QProcessEnvironment extra;
  extra.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  extra.insert(QStringLiteral("HOME"), home);
  const QString file = out + QStringLiteral("/fiche.pdf");
  const TRun run = RunProgram({"--pdf", file, "--nom", "Dupont"}, extra);
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(testsupport::PdfIsValid(file.toStdString()));
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir.toStdString()))
    if (!entry.is_directory()) left.push_back(entry.path().string());
  EXPECT_EQ(left, std::vector<std::string>{file.toStdString()});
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

}  // namespace
}  // namespace kestravo::app::apptest
