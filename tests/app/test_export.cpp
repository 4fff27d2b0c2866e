// "Exporter" through the real window: the button, the file dialog found and
// answered, the file read back with the PDF readers.

#include "tests/app/AppTestSupport.h"
#include "tests/support/FullDiskStream.h"
#include "tests/support/PdfCheck.h"

#include "widgets/AnsiText.h"
#include "widgets/Clipboard.h"
#include "widgets/Credits.h"
#include "sheets/PdfSheet.h"
#include "toolkit/DateTime.h"
#include "toolkit/Stream.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QPushButton>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <regex>

namespace kestravo::app::apptest {
namespace {

namespace fs = std::filesystem;
using testsupport::PdfIsValid;
using testsupport::PdfToText;
using testsupport::QuoteArg;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;

// What the test saw of the file dialog when it opened.
struct TSeenDialog {
  QString Title;
  QStringList Filters;
  QString ProposedName;
  QString Folder;
  QPoint Offset;  // from the main window's top-left corner
  QString DefaultSuffix;
  bool Native = true;
  bool ConfirmsOverwrite = false;
};

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Utf8Of(const QString& text) { return text.toStdString(); }

// The date of the day as the export names its files: blanks between the parts.
QString TodayWithBlanks() {
  toolkit::TFormatSettings settings = toolkit::FormatSettings();
  settings.DateSeparator = ' ';
  return kestravo::widgets::FromAnsi(toolkit::DateToStr(toolkit::Date(), settings));
}

class Export : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    // The program's dialogs speak French, Qt's own questions included.
    translator = kestravo::widgets::InstallFrenchTranslations();
    dir = testsupport::MakeTestDir();
    kestravo::widgets::Clipboard().Clear();
  }
  void TearDown() override {
    kestravo::widgets::Clipboard().Clear();
    TMainWindowFixture::TearDown();
  }

  // Answers the file dialog with a file name typed into its name field and
  // its "Enregistrer", and every error box with "OK" after noting its text.
  // `answerOverwrite` answers Qt's own question before replacing a file.
  std::unique_ptr<TModalAnswerer> SaveAs(const std::string& path, const QString& answerOverwrite = {}) {
    return std::make_unique<TModalAnswerer>([this, path, answerOverwrite](QWidget& modal) {
      if (auto* dialog = qobject_cast<kestravo::widgets::TSaveDialog*>(&modal)) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        TSeenDialog seen;
        seen.Title = dialog->windowTitle();
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
          for (int i = 0; i < types->count(); ++i) seen.Filters << types->itemText(i);
        seen.ProposedName = edit ? edit->text() : QString();
        seen.Folder = dialog->directory().absolutePath();
        seen.Offset = dialog->frameGeometry().topLeft() - form->frameGeometry().topLeft();
        seen.DefaultSuffix = dialog->defaultSuffix();
        seen.Native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        seen.ConfirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialogs.push_back(seen);
        if (path.empty()) {
          dialog->reject();
          return;
        }
        if (!answerOverwrite.isEmpty()) AnswerNextMessageBox(answerOverwrite, dialog);
        EXPECT_TRUE(apptest::SaveAs(*dialog, QString::fromStdString(path)));
        return;
      }
      if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        errors.push_back(box->text());
        ClickButton(modal, QStringLiteral("OK"));
        return;
      }
      ADD_FAILURE() << "unexpected window " << modal.metaObject()->className();
      modal.hide();
    });
  }

  // Qt's overwrite question is a message box of the dialog's own: answered
  // by polling for it; a dialog left open after it is cancelled.
  void AnswerNextMessageBox(const QString& button, QFileDialog* dialog) {
    auto* timer = new QTimer(dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, dialog, [this, timer, button, dialog] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        if (QApplication::activeModalWidget() == dialog && dialog->isVisible() && overwriteAsked) {
          timer->stop();
          dialog->reject();
        }
        return;
      }
      overwriteAsked = true;
      overwriteText = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button) {
          b->click();
          return;
        }
      ADD_FAILURE() << "no button " << button.toStdString();
      box->reject();
    });
    timer->start();
  }

  void ClickExport() { QTest::mouseClick(form->Image9, Qt::LeftButton); }

  std::unique_ptr<QTranslator> translator;
  std::string dir;
  std::vector<TSeenDialog> dialogs;
  std::vector<QString> errors;
  bool overwriteAsked = false;
  QString overwriteText;
};

TEST_F(Export, TheHiddenComponentsLieBeyondTheWindowAsDesigned) {
  EXPECT_EQ(form->ImageCopy->geometry(), QRect(995, 248, 393, 313));
  EXPECT_EQ(form->Chart2->geometry(), QRect(1015, 32, 449, 350));
  EXPECT_FALSE(form->Chart2->isEnabled());
  EXPECT_EQ(form->Chart2->PanelColor(), toolkit::clWhite);
  const kestravo::sheets::TPdfSheet& sheet = form->PdfSheet();
  const layout::TPRPage& page = sheet.PRPage1();
  EXPECT_EQ(std::make_tuple(page.Left(), page.Top(), page.Width(), page.Height()), std::make_tuple(834, 203, 794, 1129));
  EXPECT_EQ(std::make_tuple(page.MarginTop(), page.MarginLeft(), page.MarginRight(), page.MarginBottom()),
            std::make_tuple(32, 32, 32, 20));
  const layout::TPRLayoutPanel& panel = sheet.PRLayoutPanel1();
  EXPECT_EQ(std::make_tuple(panel.Left(), panel.Top(), panel.Width(), panel.Height()), std::make_tuple(33, 33, 728, 1075));
  EXPECT_EQ(sheet.PReport1().FileName(), "default.pdf");
  EXPECT_FALSE(sheet.PReport1().UseOutlines());
  EXPECT_TRUE(sheet.PRJpegImage1().Stretch());
  EXPECT_FALSE(sheet.PRJpegImage2().Stretch());
  EXPECT_EQ(std::make_pair(sheet.PRJpegImage2().Picture().Width(), sheet.PRJpegImage2().Picture().Height()),
            std::make_pair(465, 89));
  EXPECT_EQ(std::make_pair(sheet.PRImage1().Picture().Width(), sheet.PRImage1().Picture().Height()),
            std::make_pair(44, 37));
  EXPECT_NE(sheet.PRImage1().Picture().Bitmap(), nullptr);
  EXPECT_EQ(form->SaveDialogPDF->windowTitle(), QString::fromUtf8(" Cr\xC3\xA9" "er un document PDF"));
}

TEST_F(Export, TheFileDialogIsBuiltWhenExporterIsFirstUsed) {
  // Nothing of the dialog at start: no dialog, no file model and its thread.
  EXPECT_EQ(form->findChild<kestravo::widgets::TSaveDialog*>(), nullptr);
  EXPECT_EQ(form->findChild<QFileSystemModel*>(), nullptr);
  const std::string target = dir + "/fiche.pdf";
  {
    auto answers = SaveAs(target);
    ClickExport();
  }
  ASSERT_EQ(dialogs.size(), 1u);
  auto* dialog = form->findChild<kestravo::widgets::TSaveDialog*>(QStringLiteral("SaveDialogPDF"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(form->SaveDialogPDF.get(), dialog);
  // The second export shows the same dialog again, with the name proposed anew.
  form->EditNOM->SetText(QStringLiteral("Martin"));
  {
    auto answers = SaveAs(dir + "/autre.pdf");
    ClickExport();
  }
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].ProposedName, QStringLiteral("MARTIN Guillaume_") + TodayWithBlanks() + QStringLiteral(".pdf"));
  EXPECT_EQ(form->findChildren<kestravo::widgets::TSaveDialog*>().size(), 1);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir + "/autre.pdf")));
}

TEST_F(Export, TheSheetAloneBuildsNothingTheWindowShowsAndWritesTheSameBytes) {
  Tprogramform sheet(nullptr, Tprogramform::fpSheet);
  // No picture, label, answer button or dialog: the snapshot holder is the only picture holder.
  EXPECT_EQ(sheet.findChildren<kestravo::widgets::TImage*>(), QList<kestravo::widgets::TImage*>{sheet.ImageCopy});
  EXPECT_TRUE(sheet.findChildren<kestravo::widgets::TLabel*>().isEmpty());
  EXPECT_TRUE(sheet.findChildren<kestravo::widgets::TFlatRadioButton*>().isEmpty());
  EXPECT_EQ(sheet.findChild<QFileDialog*>(), nullptr);
  EXPECT_TRUE(sheet.Chart1->BackImage().isNull());
  EXPECT_FALSE(sheet.isVisible());

  // The same patient in both, answered through the engine as the command line does.
  for (Tprogramform* f : {form.get(), &sheet}) {
    f->Engine().FlatRadioButton1Click(f);
    f->EditNOM->SetText(QStringLiteral("Durand"));
    f->EditNAISSANCE->SetText(QStringLiteral("02/03/1931"));
    f->Engine().FlatRadioButton7.SetChecked(true);
    f->Engine().RadioButton3.SetChecked(true);
  }
  ASSERT_EQ(sheet.Sheet().Score, form->Sheet().Score);
  const std::string fromWindow = dir + "/fenetre.pdf";
  const std::string fromSheet = dir + "/seule.pdf";
  form->ExportPdf([&fromWindow] { return std::optional<QString>(QString::fromStdString(fromWindow)); });
  sheet.ExportPdf([&fromSheet] { return std::optional<QString>(QString::fromStdString(fromSheet)); });
  EXPECT_EQ(sheet.findChild<QFileDialog*>(), nullptr);
  // The two may be written on either side of a second.
  const std::regex modDate(R"(/ModDate \(D:\d{14}\))");
  const std::string bytes = std::regex_replace(ReadFileBytes(fromWindow), modDate, "");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(std::regex_replace(ReadFileBytes(fromSheet), modDate, ""), bytes);
}

TEST_F(Export, FreshStartWritesTheSheetAndEmptiesTheClipboard) {
  form->move(37, 23);
  const std::string target = dir + "/fiche.pdf";
  const auto pointsBefore = BarValues();
  const auto coloursBefore = BarColors();
  const QImage backBefore = form->Chart1->BackImage();
  {
    auto answers = SaveAs(target);
    ClickExport();
  }
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(errors.empty());
  const TSeenDialog& seen = dialogs[0];
  EXPECT_EQ(seen.Title, QString::fromUtf8(" Cr\xC3\xA9" "er un document PDF"));
  EXPECT_EQ(seen.Filters, QStringList{QStringLiteral(" Fichiers Acrobat Format (*.PDF)")});
  EXPECT_EQ(seen.ProposedName, QStringLiteral("AURICULAIRE Guillaume_") + TodayWithBlanks() + QStringLiteral(".pdf"));
  EXPECT_EQ(seen.Offset, QPoint(148, 150));
  EXPECT_EQ(seen.DefaultSuffix, QStringLiteral("pdf"));
  EXPECT_FALSE(seen.Native);
  EXPECT_TRUE(seen.ConfirmsOverwrite);
  const QString kestravo = QDir::home().filePath(QStringLiteral("Kestravo"));
  EXPECT_EQ(seen.Folder, QDir(QFileInfo::exists(kestravo) ? kestravo : QDir::homePath()).absolutePath());

  ASSERT_TRUE(fs::exists(target));
  EXPECT_TRUE(PdfIsValid(target));
  const std::string bytes = ReadFileBytes(target);
  EXPECT_NE(bytes.find("/MediaBox [0 0 794 1129 ]"), std::string::npos);
  EXPECT_NE(bytes.find("/CreationDate (D:20031213224923)"), std::string::npos);
  EXPECT_EQ(RunCommand("qpdf --show-npages " + QuoteArg(target)).Output, "1\n");

  const std::string text = PdfToText(target, true);
  const std::string today = Utf8Of(form->EditEXAMEN->Text());
  for (const std::string& expected :
       {std::string("Calcul du score CHADS2 VASc"), std::string("AURICULAIRE"), std::string("Guillaume"),
        std::string("18/05/1965"), today, std::string("Risque annuel d' \xC3\xA9v\xC3\xA8nements emboliques"),
        std::string("1,3"), std::string(kestravo::widgets::credits::kCreditLine), std::string(kestravo::widgets::credits::kVersionLine)})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Hypertension 1, the seven others 0, the score 1, line by line.
  const std::pair<const char*, const char*> rows[] = {
      {"Insuffisance cardiaque congestive", "0"}, {"Hypertension art\xC3\xA9rielle", "1"},
      {"Age sup\xC3\xA9rieur \xC3\xA0 75 ans", "0"}, {"Diab\xC3\xA8te sucr\xC3\xA9", "0"},
      {"Accident vasculaire c\xC3\xA9r\xC3\xA9" "bral embolique", "0"},  // the reader keeps one of the two blanks
      {"Pr\xC3\xA9sence d' une pathologie vasculaire", "0"}, {"Age entre 65 et 75 ans", "0"},
      {"Sexe f\xC3\xA9minin", "0"}, {"Score CHADS2 VASc", "1"}};
  for (const auto& [caption, value] : rows) {
    const std::regex line(std::regex_replace(std::string(caption), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                          " +" + value + "\\s*\\n");
    EXPECT_TRUE(std::regex_search(text, line)) << caption;
  }

  // Two JPEG pictures (chart and banner) and one bitmap (the trade-mark sign), each once.
  const std::string images = RunCommand("pdfimages -list " + QuoteArg(target)).Output;
  std::istringstream lines(images);
  std::string line;
  std::vector<std::string> kinds;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc) || page != "1") continue;
    kinds.push_back(width + "x" + height + " " + enc);
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"449x350 jpeg", "44x37 image", "465x89 jpeg"})) << images;

  // The chart in print colours: white around two orange bars under a black title.
  const auto page = testsupport::RenderPdfPage(target);
  int orange = 0, white = 0;
  for (int y = 33 + 179; y < 33 + 179 + 350; ++y)
    for (int x = 33 + 162; x < 33 + 162 + 449; ++x) {
      const uint8_t* p = page.At(x, y);
      if (p[0] > 220 && p[1] > 70 && p[1] < 200 && p[2] < 90) ++orange;
      if (p[0] > 245 && p[1] > 245 && p[2] > 245) ++white;
    }
  EXPECT_GT(orange, 2000);
  EXPECT_GT(white, 449 * 350 * 2 / 5);
  EXPECT_GT(testsupport::DarkFraction(page, 33 + 162, 33 + 179, 33 + 162 + 449, 33 + 179 + 30), 0.01);
  QImage(page.Pixels.data(), page.Width, page.Height, page.Width * 3, QImage::Format_RGB888)
      .save(QString::fromStdString(dir + "/fiche.png"));

  // Afterwards: the clipboard empty, the live chart as it was, the copy in print colours.
  EXPECT_FALSE(kestravo::widgets::Clipboard().HasBitmap());
  EXPECT_EQ(BarValues(), pointsBefore);
  EXPECT_EQ(BarColors(), coloursBefore);
  EXPECT_EQ(form->Chart1->BackImage(), backBefore);
  EXPECT_EQ(form->Chart1->PanelColor(), kestravo::widgets::clChartOlive);
  EXPECT_EQ(form->Chart2->PanelColor(), toolkit::clWhite);
  EXPECT_TRUE(form->Chart2->BackImage().isNull());
  ASSERT_EQ(form->Chart2->SeriesCount(), 1);
  EXPECT_EQ(form->Chart2->Series(0).Count(), 2);
  EXPECT_EQ(form->ImageCopy->Picture().size(), QSize(449, 350));
  EXPECT_EQ(toolkit::FormatSettings().DateSeparator, ' ');
  EXPECT_EQ(form->PdfSheet().PReport1().Doc(), nullptr);
}

TEST_F(Export, TwiceInOneRunGivesTheSamePageAndBlankSeparatedNames) {
  for (const char* name : {"/premier.pdf", "/second.pdf"}) {
    auto answers = SaveAs(dir + name);
    ClickExport();
  }
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[1].ProposedName, dialogs[0].ProposedName);
  EXPECT_TRUE(dialogs[1].ProposedName.contains(TodayWithBlanks()));
  // The files differ only in the time of writing.
  const std::regex modDate(R"(/ModDate \(D:\d{14}\))");
  const std::string first = std::regex_replace(ReadFileBytes(dir + "/premier.pdf"), modDate, "");
  const std::string second = std::regex_replace(ReadFileBytes(dir + "/second.pdf"), modDate, "");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

TEST_F(Export, NamesBeyondTheCodePageAreProposedAndWrittenAsTyped) {
  form->EditNOM->SetText(QString::fromUtf8("Nguy\xE1\xBB\x85n"));
  form->EditPRENOM->SetText(QString::fromUtf8("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"));
  const std::string target = dir + "/" + (form->EditNOM->text() + QStringLiteral(" ") + form->EditPRENOM->text()).toStdString() + ".pdf";
  {
    auto answers = SaveAs(target);
    ClickExport();
  }
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].ProposedName.startsWith(QString::fromUtf8("NGUY\xE1\xBB\x84N \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD_")))
      << Utf8Of(dialogs[0].ProposedName);
  EXPECT_TRUE(errors.empty()) << Utf8Of(errors.empty() ? QString() : errors[0]);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{fs::path(target).filename().string()});
  ASSERT_TRUE(PdfIsValid(target));
  // The sheet carries the identity in plain Latin, the window keeps it as typed.
  const std::string text = PdfToText(target);
  EXPECT_NE(text.find("NGUYEN"), std::string::npos) << text;
  EXPECT_NE(text.find("Ivan"), std::string::npos) << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  EXPECT_EQ(form->EditNOM->text(), QString::fromUtf8("NGUY\xE1\xBB\x84N"));
}

TEST_F(Export, CancelWritesNothingAndEmptiesTheClipboard) {
  {
    auto answers = SaveAs({});
    ClickExport();
  }
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(FolderEntries(dir).empty());
  EXPECT_FALSE(kestravo::widgets::Clipboard().HasBitmap());
}

TEST_F(Export, AFileThatCannotBeWrittenIsReportedLosesNothingAndTheNextExportWorks) {
  const std::string old = dir + "/ancien.pdf";
  testsupport::WriteFileBytes(old, "%PDF-1.2 the sheet written last week\r\n");
  struct TCase {
    const char* Name;
    std::string Target;
    bool FailWrite;
    const char* Message;  // UTF-8 start of the error box's text
  };
  const TCase cases[] = {
      {"missing folder", dir + "/absent/fiche.pdf", false, "Impossible de cr\xC3\xA9" "er le fichier "},
      {"read-only file system", "/proc/kestravo-fiche.pdf", false, "Impossible de cr\xC3\xA9" "er le fichier "},
      {"disk full while writing over an old sheet", old, true, "Erreur d'\xC3\xA9" "criture"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dialogs.clear();
    errors.clear();
    if (c.FailWrite)
      form->PdfSheet().PReport1().SetOutputFilterForTesting(
          [](toolkit::TStream& file) { return std::make_unique<testsupport::TFullDiskStream>(file, 5000); });
    {
      auto answers = SaveAs(c.Target, QStringLiteral("&Oui"));
      ClickExport();
    }
    form->PdfSheet().PReport1().SetOutputFilterForTesting({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.Message))) << Utf8Of(errors[0]);
    if (!c.FailWrite) {
      EXPECT_TRUE(errors[0].contains(QString::fromStdString(c.Target))) << Utf8Of(errors[0]);
    }
    EXPECT_FALSE(fs::exists(c.Target) && c.Target != old);
    EXPECT_EQ(ReadFileBytes(old), "%PDF-1.2 the sheet written last week\r\n");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"ancien.pdf"});
    // The clipboard keeps the snapshot; the window goes on.
    EXPECT_TRUE(kestravo::widgets::Clipboard().HasBitmap());
    EXPECT_TRUE(form->isEnabled());
  }
  errors.clear();
  {
    auto answers = SaveAs(dir + "/ensuite.pdf");
    ClickExport();
  }
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(PdfIsValid(dir + "/ensuite.pdf"));
  EXPECT_FALSE(kestravo::widgets::Clipboard().HasBitmap());
}

TEST_F(Export, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
  const std::string target = dir + "/fiche.pdf";
  testsupport::WriteFileBytes(target, "old");
  {
    auto answers = SaveAs(target, QStringLiteral("&Non"));
    ClickExport();
  }
  EXPECT_TRUE(overwriteAsked);
  EXPECT_EQ(ReadFileBytes(target), "old");
  overwriteAsked = false;
  {
    auto answers = SaveAs(target, QStringLiteral("&Oui"));
    ClickExport();
  }
  EXPECT_TRUE(overwriteAsked);
  EXPECT_TRUE(overwriteText.contains(QStringLiteral("fiche.pdf"))) << Utf8Of(overwriteText);
  EXPECT_TRUE(PdfIsValid(target));
}

TEST_F(Export, AClipboardReplacedBeforeTheSnapshotIsTakenStopsBeforeTheDialog) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Another program takes the clipboard as soon as the chart lands on it.
  bool armed = true;
  const auto connection = QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [&] {
    if (!armed || !clipboard->mimeData() || !clipboard->mimeData()->hasImage()) return;
    armed = false;
    clipboard->setText(QStringLiteral("autre programme"));
  });
  {
    auto answers = SaveAs(dir + "/fiche.pdf");
    ClickExport();
  }
  QObject::disconnect(connection);
  EXPECT_FALSE(armed);
  EXPECT_TRUE(dialogs.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], QString::fromUtf8("Format de Presse-papiers non support\xC3\xA9"));
  EXPECT_TRUE(FolderEntries(dir).empty());
}

TEST_F(Export, HostileIdentitiesGiveValidFilesWithWhatTheCodePageHolds) {
  const std::string long500(500, 'W');
  const struct {
    const char* Name;
    std::string Nom;
    const char* Expected;  // UTF-8, as pdftotext reads it back; empty: validity only
  } cases[] = {
      {"parentheses", "DUPONT (N\xC3\x89" "E MARTIN)", "DUPONT (N\xC3\x89" "E MARTIN)"},
      {"backslashes", "A\\B\\\\C\\", "A\\B\\\\C\\"},
      {"percent", "100 % S\xC3\x9BR", "100 % S\xC3\x9BR"},
      {"500 characters", long500, "WWWWWWWWWWWWWWWWWWWW"},
      {"beyond the code page", "DVO\xC5\x98\xC3\x81K", nullptr},
      {"right to left", "\xD7\x9B\xD7\x94\xD7\x9F", nullptr},
      {"emoji", "LE \xF0\x9F\x98\x80 COEUR", "LE "},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    form->EditNOM->SetText(QString::fromStdString(c.Nom));
    const std::string target = dir + "/hostile" + std::to_string(++n) + ".pdf";
    {
      auto answers = SaveAs(target);
      ClickExport();
    }
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(PdfIsValid(target));
    const std::string text = PdfToText(target);
    // What the code page holds of the name comes back as it was typed.
    const std::string held = kestravo::widgets::FromAnsi(kestravo::widgets::ToAnsi(form->EditNOM->text())).toStdString();
    const std::string expected = c.Expected ? c.Expected : held.substr(0, 2);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The window itself still shows what was typed.
    EXPECT_EQ(form->EditNOM->text(), QString::fromStdString(c.Nom).toUpper());
  }
}

TEST_F(Export, TheFilterShowsPdfFilesWhateverTheirCase) {
  for (const char* name : {"a.pdf", "b.PDF", "c.Pdf", "d.txt", "e.pdf.txt"}) testsupport::WriteFileBytes(dir + "/" + name, "x");
  QStringList shown;
  TModalAnswerer answers([&](QWidget& modal) {
    auto* dialog = qobject_cast<kestravo::widgets::TSaveDialog*>(&modal);
    if (!dialog) {
      modal.hide();
      return;
    }
    dialog->setDirectory(QString::fromStdString(dir));
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!model) {
      ADD_FAILURE() << "no file model";
      dialog->reject();
      return;
    }
    const QModelIndex root = model->index(QString::fromStdString(dir));
    const bool listed = QTest::qWaitFor([&] {
      if (model->canFetchMore(root)) model->fetchMore(root);
      return model->rowCount(root) >= 3;
    }, 5000);
    EXPECT_TRUE(listed);
    // The folder's reading ends in the background: give it time to list the rest too.
    QTest::qWait(300);
    for (int i = 0; i < model->rowCount(root); ++i) {
      const QModelIndex index = model->index(i, 0, root);
      // Names that do not match are hidden, or kept but disabled.
      if (model->flags(index) & Qt::ItemIsEnabled) shown << model->fileName(index);
    }
    dialog->reject();
  });
  ClickExport();
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"a.pdf", "b.PDF", "c.Pdf"}));
}

}  // namespace
}  // namespace kestravo::app::apptest
