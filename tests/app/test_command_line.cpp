// The export from the command line: the program itself started with options,
// its output, its status and the file it writes, compared with the window's.

#include "tests/app/AppTestSupport.h"
#include "tests/support/PdfCheck.h"

#include "app/CommandLine.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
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
// `wrapper` (a command and its arguments) starts it when given, and `change`
// adjusts the environment.
TRun RunProgram(const QStringList& arguments, const QStringList& wrapper = {},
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

TEST_F(CommandLine, HelpPrintsTheUsageInFrench) {
  const TRun run = RunProgram({"--help"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.startsWith(QStringLiteral("Utilisation : kestravo"))) << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains(QStringLiteral("--oui"))) << run.Out.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());
}

TEST_F(CommandLine, ShortHelpAndVersionAnswerWhereverTheyStand) {
  const TRun help = RunProgram({"--help"});
  for (const QStringList& arguments : {QStringList{"-h"}, QStringList{"--pdf", "x.pdf", "-h"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const TRun run = RunProgram(arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, help.Out);
    EXPECT_TRUE(run.Out.contains(QStringLiteral("-h, --help"))) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.isEmpty());
  }
  for (const QStringList& arguments : {QStringList{"--version"}, QStringList{"--pdf", "x.pdf", "--version"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const TRun run = RunProgram(arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.toStdString(), "KESTRAVO 3.2\n");
    EXPECT_TRUE(run.Err.isEmpty());
  }
  EXPECT_FALSE(fs::exists(dir.toStdString() + "/x.pdf"));
}

// The help file, the README and the manual page describe every option the
// usage gives, and the usage every option the program takes.
TEST_F(CommandLine, TheHelpTheReadmeAndTheManualPageNameEveryOption) {
  const std::string source = std::getenv("KESTRAVO_SOURCE_DIR");
  const TRun usage = RunProgram({"--help"});
  for (const char* file : {"/app/help/Kestravo.html", "/README.md", "/packaging/kestravo.1.in"}) {
    std::string text = testsupport::ReadFileBytes(source + file);
    ASSERT_FALSE(text.empty()) << file;
    // The manual page writes a dash as \-.
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    for (const char* option : {"--pdf", "--nom", "--prenom", "--naissance", "--examen", "--oui", "-h", "--help", "--version"}) {
      EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(^|[^-a-z])") + option + "([^-a-z]|$)")))
          << file << " " << option;
      EXPECT_TRUE(usage.Out.contains(QLatin1String(option))) << option;
    }
  }
  EXPECT_NE(testsupport::ReadFileBytes(source + "/app/help/Kestravo.html").find("ligne de commande"), std::string::npos);
}

TEST_F(CommandLine, ALeapDayIsACalendarDate) {
  const QString file = dir + QStringLiteral("/bissextile.pdf");
  const TRun run = RunProgram({"--pdf", file, "--naissance", "29/02/2024", "--examen", "31/12/2026"});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const std::string text = testsupport::PdfToText(file.toStdString(), true);
  for (const char* expected : {"29/02/2024", "31/12/2026"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// The window shows "Impossible de créer le fichier <name>" alone; standard
// error adds the system's reason, and a write error the file.
TEST_F(CommandLine, AFailedWriteSaysWhyAfterTheMessage) {
  const std::string folder = dir.toStdString();
  fs::create_directory(folder + "/dossier.pdf");
  testsupport::WriteFileBytes(folder + "/texte", "x");
  fs::create_directory(folder + "/lecture");
  fs::permissions(folder + "/lecture", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory(folder + "/montage");
  // The administrator writes anywhere: the case without rights runs as nobody.
  const QStringList asUser = ::geteuid() == 0 ? QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}
                                              : QStringList{};
  // A small file system of its own, in a mount namespace of its own.
  const auto mounted = [&](const QString& options) {
    return QStringList{"unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                       "mount -t tmpfs -o " + options + " tmpfs \"$0\" && exec \"$@\"", dir + "/montage"};
  };
  const bool canMount = RunProgram({"--version"}, mounted(QStringLiteral("size=8k"))).Status == 0;
  const struct {
    QString File;
    QStringList Wrapper;
    QString Message;  // the whole of standard error
  } cases[] = {
      {dir + "/absent/fiche.pdf", {},
       QString::fromUtf8("Impossible de créer le fichier %1/absent/fiche.pdf : le dossier « %1/absent » n'existe pas\n")},
      {dir + "/dossier.pdf", {}, QString::fromUtf8("Impossible de créer le fichier %1/dossier.pdf : un dossier porte ce nom\n")},
      {dir + "/texte/fiche.pdf", {},
       QString::fromUtf8("Impossible de créer le fichier %1/texte/fiche.pdf : un élément du chemin n'est pas un dossier\n")},
      {dir + "/lecture/fiche.pdf", asUser,
       QString::fromUtf8("Impossible de créer le fichier %1/lecture/fiche.pdf : vous n'avez pas le droit d'écrire à cet "
                         "endroit\n")},
      {dir + "/montage/fiche.pdf", mounted(QStringLiteral("ro")),
       QString::fromUtf8("Impossible de créer le fichier %1/montage/fiche.pdf : le système de fichiers est en lecture "
                         "seule\n")},
      {dir + "/montage/fiche.pdf", mounted(QStringLiteral("size=8k")),
       QString::fromUtf8("Erreur d'écriture dans le flux du fichier %1/montage/fiche.pdf : le disque est plein\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.Wrapper.join(' ') + QLatin1Char(' ') + c.File).toStdString());
    if (c.Wrapper.contains(QStringLiteral("unshare")) && !canMount) {
      std::cout << "no mount namespace here (unshare --user --mount): " << c.File.toStdString() << " not tried\n";
      continue;
    }
    const TRun run = RunProgram({"--pdf", c.File}, c.Wrapper);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err.toStdString(), c.Message.arg(dir).toStdString());
    EXPECT_TRUE(run.Out.isEmpty());
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) left.push_back(entry.path().lexically_relative(folder));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dossier.pdf", "lecture", "montage", "texte"}));
}

// A display number no X server listens on, by path or in the abstract namespace
// (other tests' servers may run meanwhile).
QString FreeDisplay() {
  const std::string sockets = testsupport::ReadFileBytes("/proc/net/unix");
  for (int n = 60000;; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!fs::exists(socket) && sockets.find(socket + "\n") == std::string::npos) return QStringLiteral(":%1").arg(n);
  }
}

TEST_F(CommandLine, WithoutADisplayTheWindowSaysSoInOneLine) {
  const QString expected = QString::fromUtf8(
      "kestravo : la fenêtre a besoin d'un affichage graphique et aucun n'est disponible (DISPLAY ou WAYLAND_DISPLAY) ; "
      "kestravo --help pour l'export sans fenêtre\n");
  const std::function<void(QProcessEnvironment&)> environments[] = {
      // Nothing set at all, as in a text console.
      [](QProcessEnvironment& e) { e.remove(QStringLiteral("QT_QPA_PLATFORM")); },
      [](QProcessEnvironment&) {},
      // A display that is not there: Qt's own failure, ended the same way.
      [](QProcessEnvironment& e) { e.insert(QStringLiteral("DISPLAY"), FreeDisplay()); },
  };
  for (const auto& environment : environments) {
    const TRun run = RunProgram({}, {}, environment);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err.toStdString(), expected.toStdString());
    EXPECT_TRUE(run.Out.isEmpty());
  }
}

TEST_F(CommandLine, EachErrorHasItsMessageStatusOneAndNoFile) {
  const QString file = dir + QStringLiteral("/fiche.pdf");
  const struct {
    QStringList Arguments;
    const char* Message;  // UTF-8, the start of standard error
  } cases[] = {
      {{"--pdf", file, "--age", "80"}, "Option inconnue : --age"},
      {{"--pdf", file, "--nom"}, "Valeur manquante apr\xC3\xA8s --nom"},
      {{"--pdf", "--nom", "Dupont"}, "Valeur manquante après --pdf\n"},
      {{"--pdf", file, "--nom", "--oui", "C"}, "Valeur manquante après --nom\n"},
      {{"--pdf", file, "--prenom", "--examen", "01/01/2026"}, "Valeur manquante après --prenom\n"},
      {{"--pdf", file, "--naissance", "31/02/2024"}, "Date inexistante après --naissance : « 31/02/2024 »\n"},
      {{"--pdf", file, "--naissance", "29/02/2023"}, "Date inexistante après --naissance : « 29/02/2023 »\n"},
      {{"--pdf", file, "--examen", "99/99/9999"}, "Date inexistante après --examen : « 99/99/9999 »\n"},
      {{"--pdf", file, "--examen", "00/01/2026"}, "Date inexistante après --examen : « 00/01/2026 »\n"},
      {{"--pdf", file, "--examen", "31/04/2026"}, "Date inexistante après --examen : « 31/04/2026 »\n"},
      {{"--pdf", file, "--naissance", "01/13/1950"}, "Date inexistante après --naissance : « 01/13/1950 »\n"},
      {{"--pdf", file, "--naissance", "01/01/0000"}, "Date inexistante après --naissance : « 01/01/0000 »\n"},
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
