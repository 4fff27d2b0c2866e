// Renders the screen preview of a page layout to a PNG file, so that a layout
// can be looked at without printing it; optionally prints it to a PDF file
// as well, to compare the two.
//
//   layout_preview [--layout result-sheet|grid] [--scale S] [--pdf FILE.pdf] OUTPUT.png

#include "layout/PReport.h"
#include "layout/samples/ResultSheetTemplate.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"
#include "widgets/LayoutPreview.h"

#ifdef KESTRAVO_SANITIZER_DEFAULTS
#include "sanitizer/SanitizerDefaults.h"
#endif

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

using namespace kestravo;

// A grid of address cards: a grid panel whose template holds a frame and two labels.
std::unique_ptr<toolkit::TComponent> BuildGridLayout(layout::TPRPage*& page) {
  auto owner = std::make_unique<toolkit::TComponent>();
  page = &toolkit::NewComponent<layout::TPRPage>(*owner);
  page->SetName("PRPage1");
  auto& grid = toolkit::NewComponent<layout::TPRGridPanel>(*owner);
  grid.SetName("PRGridPanel1");
  grid.SetParent(page);
  grid.SetAlign(toolkit::alClient);
  grid.SetColCount(2);
  grid.SetRowCount(5);
  auto& frame = toolkit::NewComponent<layout::TPRRect>(*owner);
  frame.SetParent(&grid);
  frame.SetBounds(6, 6, grid.ChildPanel().Width() - 12, grid.ChildPanel().Height() - 12);
  frame.SetLineColor(layout::sample::kOlive);
  frame.SetLineStyle(toolkit::psDash);
  auto& title = toolkit::NewComponent<layout::TPRLabel>(*owner);
  title.SetParent(&grid);
  title.SetBounds(16, 16, 200, 20);
  title.SetFontSize(14);
  title.SetFontBold(true);
  title.SetCaption("Carte patient");
  auto& line = toolkit::NewComponent<layout::TPRLabel>(*owner);
  line.SetParent(&grid);
  line.SetBounds(16, 44, 200, 16);
  line.SetFontName(layout::fnTimesRoman);
  line.SetAlignJustified(true);
  line.SetCaption("Score CHADS2 VASc");
  return owner;
}

int Usage() {
  std::cerr << "usage: layout_preview [--layout result-sheet|grid] [--scale S] [--pdf FILE.pdf] OUTPUT.png\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  std::string which = "result-sheet";
  std::string pdfName;
  std::string output;
  double scale = 1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--layout" && i + 1 < argc) {
      which = argv[++i];
    } else if (arg == "--pdf" && i + 1 < argc) {
      pdfName = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      scale = std::atof(argv[++i]);
      if (!(scale > 0 && scale <= 8)) return Usage();
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  // The terminal and the file system speak UTF-8, the report and its messages
  // ANSI: a name the code page cannot hold would be written under another name.
  const std::string ansiPdfName = toolkit::Utf8ToAnsi(pdfName);
  if (toolkit::AnsiToUtf8(ansiPdfName) != pdfName) {
    std::cerr << "layout_preview: " << pdfName << ": the PDF file name has characters outside the ANSI code page\n";
    return 1;
  }

  pdf::TStandardFontsRegistration fonts;
  pdf::TImageCreatorsRegistration images;
  try {
    std::unique_ptr<layout::sample::ResultSheet> sheet;
    std::unique_ptr<toolkit::TComponent> owner;
    layout::TPRPage* page = nullptr;
    if (which == "result-sheet") {
      sheet = layout::sample::BuildResultSheet();
      page = sheet->page;
    } else if (which == "grid") {
      owner = BuildGridLayout(page);
    } else {
      return Usage();
    }
    if (!widgets::SaveLayoutPreview(*page, QString::fromLocal8Bit(output.c_str()), scale)) {
      std::cerr << "layout_preview: cannot write " << output << "\n";
      return 1;
    }
    if (!pdfName.empty()) {
      layout::TPReport report;
      report.SetFileName(ansiPdfName);
      report.BeginDocument();
      report.PrintPage(*page);
      report.EndDocument();
    }
  } catch (const toolkit::Exception& e) {
    std::cerr << "layout_preview: " << toolkit::AnsiToUtf8(e.Message()) << "\n";
    return 1;
  }
  return 0;
}
