/*
 * Builds a PDF from a tree of controls and paints the same tree on screen as a design preview. A
 * report is opened with BeginDocument, filled by one PrintPage call per page and written by
 * EndDocument; the property setters here refuse to run while a document is open. Printing walks
 * from page to panels to items, shifting child bounds into page coordinates measured from the top,
 * and the drawing items then flip y against the page height because PDF measures from the bottom.
 * Painting stays in control-local coordinates. Labels take their text metrics from a measuring
 * document owned by their page, so a preview needs no open report.
 */
#include "layout/PReport.h"

#include "pdf/PdfImages.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kestravo::layout {

using toolkit::Exception;
using toolkit::TPainter;

namespace {

// Unshared image names only need to be free in the document; any clock-seeded
// generator serves.
std::mt19937& Random() {
  // One generator serves the whole process. Until Randomize has run it holds the default seed,
  // which gives the same sequence in each run.
  static std::mt19937 generator;
  return generator;
}

// Called by the TPRImage constructor, so creating an image also restarts the sequence for images
// that already exist.
void Randomize() {
  Random().seed(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// The bound is exclusive and must be at least 1: RandomBelow(65535) gives 0 to 65534.
int32_t RandomBelow(int32_t bound) {
  return std::uniform_int_distribution<int32_t>(0, bound - 1)(Random());
}

// The literal is split after \xE9 because a hexadecimal escape takes in all hex digits that
// follow, and the e of "er" is one.
std::string FileCreateMessage(const std::string& fileName) {
  return "Impossible de cr\xE9" "er le fichier " + fileName;
}

// Writes a file so that it is either complete or not there at all: into a
// temporary file beside the target, flushed to the disk, then renamed over it.
void WriteFileReplacing(const std::string& fileName, const std::function<void(toolkit::TStream&)>& write,
                        const TPReport::TOutputFilter& filter) {
  // File names are ANSI bytes; the system takes UTF-8.
  std::string target = toolkit::AnsiToUtf8(fileName);
  // A symbolic link keeps pointing where it did: the file it names is replaced.
  struct stat linkInfo {};
  // lstat looks at the link itself, where stat would follow it and never report a link.
  if (::lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    // With a null buffer realpath allocates the result with malloc, hence the free deleter. It
    // returns null when the link's target does not exist.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr), &std::free);
    if (resolved) {
      target = resolved.get();
    } else {
      // A link to a file not there yet: the file is created where the link points.
      std::vector<char> link(4096);
      // readlink writes no terminating zero, so the string below is built from the returned
      // length.
      const ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
      if (n > 0) {
        const std::string destination(link.data(), static_cast<size_t>(n));
        const size_t at = target.rfind('/');
        // A relative destination counts from the link's own folder: /home/a/out.pdf pointing to
        // ../b/x.pdf becomes /home/a/../b/x.pdf.
        target = destination[0] == '/' || at == std::string::npos ? destination
                                                                   : target.substr(0, at + 1) + destination;
      }
    }
  }
  // The folder keeps its slash so that names can be appended directly: reports/a.pdf splits into
  // "reports/" and "a.pdf". Without a slash the folder is empty and the names are relative to the
  // working directory.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // An empty name or one ending in a slash leaves no file to create.
  if (base.empty()) throw toolkit::EFCreateError(FileCreateMessage(fileName));
  // A file the user may not write stays as it is, as it would if opened for writing.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    // The rename below needs write access to the folder, not to the file, so without this check a
    // read-only file would be replaced.
    throw toolkit::EFCreateError(FileCreateMessage(fileName));
  }

  // Hidden, and short enough for the longest name the target itself may have
  // (cut between characters, not inside one).
  size_t cut = std::min<size_t>(base.size(), 200);
  while (cut > 0 && cut < base.size() && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  // For report.pdf this gives .report.pdf.XXXXXX; with a base cut at 200 bytes the name has at
  // most 208.
  std::string pattern = folder + "." + base.substr(0, cut) + ".XXXXXX";
  // mkostemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // Creates the file exclusively under a name not yet in use. The descriptor is closed at once;
  // only the name is kept, and the file stream opens it again below.
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) throw toolkit::EFCreateError(FileCreateMessage(fileName));
  ::close(fd);
  const std::string temporary(buffer.data());

  // From here on the temporary file exists, so every failure has to remove it before passing the
  // exception on. The target itself stays untouched until the rename.
  try {
    // The file stream takes ANSI names: only a name that converts back exactly is safe to open.
    const std::string ansiTemporary = toolkit::Utf8ToAnsi(temporary);
    if (toolkit::AnsiToUtf8(ansiTemporary) != temporary) throw toolkit::EFCreateError(FileCreateMessage(fileName));
    std::unique_ptr<toolkit::TFileStream> file;
    try {
      file = std::make_unique<toolkit::TFileStream>(ansiTemporary, toolkit::TFileMode::fmOpenReadWrite);
    } catch (const toolkit::EFOpenError&) {
      // Callers see one exception type whether the target or the temporary file could not be
      // opened.
      throw toolkit::EFCreateError(FileCreateMessage(fileName));
    }
    if (filter) {
      // The filter's stream is destroyed at the end of this block, so anything it still writes on
      // destruction reaches the file before the flush.
      std::unique_ptr<toolkit::TStream> filtered = filter(*file);
      write(*filtered);
    } else {
      write(*file);
    }
    // The contents must be flushed before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    file->Flush();
    file->Close();
    // The new file gets the permissions the old one had, or those of a new file.
    struct stat old {};
    // mkostemp creates the file readable and writable by its owner alone, so the mode has to be
    // set explicitly in both cases.
    mode_t mode = 0;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      // 07777 keeps the set-id and sticky bits as well as the permissions. The chmod comes after
      // the chown because changing the owner can clear the set-id bits.
      mode = old.st_mode & 07777;
      // Keeps the owner when allowed to (an administrator saving a user's file).
      if (::chown(temporary.c_str(), old.st_uid, old.st_gid) != 0) {
        // Not allowed: the file becomes the writer's, as a new file would.
      }
    } else {
      // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
      // 0666 & ~022 = 0644.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::chmod(temporary.c_str(), mode);
    // rename replaces the target in one step, but only within one file system, which is why the
    // temporary file lies in the target's folder.
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw toolkit::EFCreateError(FileCreateMessage(fileName));
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }

  // The rename itself reaches the disk with the folder.
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened is no error: the complete file already has its final name.
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

// Turns a canvas that is not attached to a page into an exception naming the operation. A report's
// canvas is attached by PrintPage and detached by AbortDocument.
pdf::TPdfCanvas& CanvasOf(const TPRCanvas& canvas, const char* operation) {
  if (canvas.PdfCanvas() == nullptr) {
    throw toolkit::EInvalidOperation(std::string(operation) + " --canvas is null.");
  }
  return *canvas.PdfCanvas();
}

// Silver centimetre grid at 378 pixels per 10 cm, solid on the centimetres and
// dotted on the half centimetres; (originX, originY) is the area's position on
// the page, so that panels continue the page's grid.
void PaintGrid(TPainter& painter, int32_t width, int32_t height, int32_t originX, int32_t originY) {
  // That is 18.9 pixels. Positions are cut from the exact product, not summed from whole steps, so
  // lines fall at 0, 18, 37, 56, 75 and rounding errors do not add up.
  constexpr double kPixelsPerHalfCm = 378.0 / 20.0;
  for (int axis = 0; axis < 2; ++axis) {
    const int32_t origin = axis == 0 ? originX : originY;
    const int32_t extent = axis == 0 ? width : height;
    const int first = static_cast<int>(std::floor(origin / kPixelsPerHalfCm));
    for (int i = std::max(0, first);; ++i) {
      const int32_t position = static_cast<int32_t>(i * kPixelsPerHalfCm) - origin;
      if (position >= extent) break;
      if (position < 0) continue;
      painter.SetPen(toolkit::clSilver, i % 2 == 0 ? toolkit::psSolid : toolkit::psDot, 1);
      if (axis == 0) {
        painter.Line(position, 0, position, height);
      } else {
        painter.Line(0, position, width, position);
      }
    }
  }
}

// The corners lie on the last pixels inside the control: 100 by 30 puts the far corner at (99,
// 29).
void PaintDottedFrame(TPainter& painter, int32_t width, int32_t height, TColor color) {
  painter.SetPen(color, toolkit::psDot, 1);
  painter.Polyline({{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}});
}

void PaintName(TPainter& painter, const std::string& name, int32_t x, int32_t y) {
  if (name.empty()) return;
  painter.SetFont("Arial", 8, false, false, toolkit::clBlack);
  painter.SetTransparentText(true);
  painter.TextOut(x, y, name);
}

}  // namespace

// Rounds halves to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4.
int32_t RoundHalfEven(double v) {
  // Sizes far beyond any page (a font size or line width of 1e10) saturate.
  if (std::isnan(v)) return 0;
  // The clamp must come before the cast, since converting an out-of-range double to an integer is
  // undefined. NaN would pass through the clamp, hence the separate test above.
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), double{INT32_MIN}, double{INT32_MAX}));
}

// ---------------------------------------------------------------- TPRCanvas

void TPRCanvas::DrawTextInRect(const TRect& ARect, const std::string& AText, TAlignment AAlignment,
                               bool AClipping) {
  pdf::TPdfCanvas& canvas = CanvasOf(*this, "DrawTextInRect");
  // Relies on the page height that TPRPage::PrintTo sets before any child prints. On a page 842
  // high, a rectangle from 100 to 130 becomes Top 742 and Bottom 712.
  const int32_t height = canvas.GetPageHeight();
  pdf::TPdfRect rect;
  rect.Left = static_cast<float>(ARect.Left);
  rect.Top = static_cast<float>(height - ARect.Top);
  rect.Right = static_cast<float>(ARect.Right);
  rect.Bottom = static_cast<float>(height - ARect.Bottom);
  canvas.TextRect(rect, AText, AAlignment, AClipping);
}

// ---------------------------------------------------------------- outlines

TPROutlineRoot& TPROutlineRoot::CreateOutline(pdf::TPdfDoc& doc) {
  pdf::TPdfOutlineRoot& root = doc.GetOutlineRoot();
  std::unique_ptr<TPROutlineRoot> companion(new TPROutlineRoot(&root));
  // The reference is taken before ownership moves to the document's outline root. It stays valid
  // because the object itself does not move, and it ends with the document.
  TPROutlineRoot& result = *companion;
  root.SetCompanion(std::move(companion));
  return result;
}

// ---------------------------------------------------------------- TPReport

TPReport::TPReport() : creationDate_(toolkit::Now()), canvas_(std::make_unique<TPRCanvas>()) {}

// A document still open here is discarded without being written.
TPReport::~TPReport() { AbortDocument(); }

// BeginDocument copies the properties into the document once, so a later change would silently
// have no effect; the setters raise an exception instead.
void TPReport::CheckClosed(const char* operation) const {
  if (doc_) throw pdf::EPdfInvalidOperation(std::string(operation) + " --invalid operation.");
}

void TPReport::SetAuthor(const std::string& value) {
  CheckClosed("SetAuthor");
  author_ = value;
}

void TPReport::SetCreationDate(TDateTime value) {
  CheckClosed("SetCreationDate");
  creationDate_ = value;
}

void TPReport::SetCreator(const std::string& value) {
  CheckClosed("SetCreator");
  creator_ = value;
}

void TPReport::SetKeywords(const std::string& value) {
  CheckClosed("SetKeyWords");
  keywords_ = value;
}

void TPReport::SetModDate(TDateTime value) {
  CheckClosed("SetModDate");
  modDate_ = value;
}

void TPReport::SetSubject(const std::string& value) {
  CheckClosed("SetSubject");
  subject_ = value;
}

void TPReport::SetTitle(const std::string& value) {
  CheckClosed("SetTitle");
  title_ = value;
}

void TPReport::SetPageLayout(pdf::TPdfPageLayout value) {
  CheckClosed("SetPageLayout");
  pageLayout_ = value;
}

void TPReport::SetPageMode(pdf::TPdfPageMode value) {
  CheckClosed("SetPageMode");
  pageMode_ = value;
}

void TPReport::SetNonFullScreenPageMode(pdf::TPdfPageMode value) {
  CheckClosed("SetNonFullScreenPageMode");
  // This mode says what to show after leaving full screen, so full screen itself makes no sense
  // here and becomes pmUseNone, which BeginDocument does not write.
  nonFullScreenPageMode_ = value == pdf::pmFullScreen ? pdf::pmUseNone : value;
}

void TPReport::SetUseOutlines(bool value) {
  CheckClosed("SetUseOutlines");
  useOutlines_ = value;
}

void TPReport::SetViewerPreference(pdf::TPdfViewerPreferences value) {
  CheckClosed("SetViewerPreference");
  viewerPreference_ = value;
}

// Drops any open document unsaved, then builds the new one in a local variable. If a step throws,
// the report is left closed, not half set up.
void TPReport::BeginDocument() {
  AbortDocument();
  auto doc = std::make_unique<pdf::TPdfDoc>();
  doc->SetUseOutlines(useOutlines_);
  doc->SetCompressionMethod(compressionMethod_);
  doc->StartDocument();
  // Stays null when outlines are off, so users of the report's outline root must expect null.
  TPROutlineRoot* outline = useOutlines_ ? &TPROutlineRoot::CreateOutline(*doc) : nullptr;

  pdf::TPdfCatalog& root = doc->GetRoot();
  root.SetPageMode(pageMode_);
  root.SetPageLayout(pageLayout_);
  // UseNone is the PDF default for this entry, so leaving it out means the same.
  if (nonFullScreenPageMode_ != pdf::pmUseNone) root.SetNonFullScreenPageMode(nonFullScreenPageMode_);
  if (!viewerPreference_.Empty()) root.SetViewerPreference(viewerPreference_);

  pdf::TPdfInfo& info = doc->GetInfo();
  info.SetAuthor(author_);
  info.SetCreationDate(creationDate_);
  info.SetCreator(creator_);
  info.SetKeywords(keywords_);
  info.SetModDate(modDate_);
  info.SetSubject(subject_);
  info.SetTitle(title_);

  // The report counts as open from this assignment on: CheckClosed starts to refuse and PrintPage
  // starts to accept.
  doc_ = std::move(doc);
  outlineRoot_ = outline;
  pageCount_ = 0;
}

// The page is added and counted before its contents print. If a print handler throws, the page
// stays in the document and the document stays open.
void TPReport::PrintPage(TPRPage& APage) {
  if (!doc_) throw toolkit::EInvalidOperation("document is null..");
  doc_->AddPage();
  ++pageCount_;
  // Attached anew for each page, after AddPage, before any control draws.
  canvas_->SetPdfCanvas(&doc_->GetCanvas());
  APage.PrintTo(*canvas_);
}

// Closes the document only after the file is in place. If saving throws, the document stays open
// until AbortDocument, a new BeginDocument or the destructor discards it.
void TPReport::EndDocument() {
  if (!doc_) throw toolkit::EInvalidOperation("document is null..");
  WriteFileReplacing(
      fileName_, [this](toolkit::TStream& stream) { doc_->SaveToStream(stream); }, outputFilter_);
  AbortDocument();
}

void TPReport::AbortDocument() {
  // The outline companion goes with the document that owns it.
  outlineRoot_ = nullptr;
  // Detached before the document is destroyed, so the canvas never points into a dead document.
  // Without an open document the whole method is harmless to call. The page count is left as it
  // was until the next BeginDocument.
  canvas_->SetPdfCanvas(nullptr);
  doc_.reset();
}

// ---------------------------------------------------------------- TPRPage

TPRPage::TPRPage() : measureDoc_(std::make_unique<pdf::TPdfDoc>()) {
  SetBounds(0, 0, 596, 842);
  // Gives the page's labels a canvas to measure on; TPRLabel sets its font and spacing there in
  // GetTextWidth and Paint.
  measureDoc_->StartMeasuringDocument();
}

TPRPage::~TPRPage() = default;

// Takes the margin field by reference and realigns the children after a change. Values outside the
// range are ignored without an error; the limit is half the width whichever margin is passed, so
// at width 596 the values 0 to 297 are accepted.
void TPRPage::SetMargin(int32_t& margin, int32_t value) {
  if (value == margin || value < 0 || value >= Width() / 2) return;
  margin = value;
  Realign();
}

// Shrinks the area before the base class places the aligned children, which keeps them inside the
// margins.
void TPRPage::AlignControls(TRect& rect) {
  rect.Left += marginLeft_;
  rect.Top += marginTop_;
  rect.Right -= marginRight_;
  rect.Bottom -= marginBottom_;
  TCustomPanel::AlignControls(rect);
}

void TPRPage::PrintTo(TPRCanvas& ACanvas) {
  pdf::TPdfCanvas& canvas = CanvasOf(ACanvas, "PrintTo");
  // The size must be set before the handler and the panels run, because DrawTextInRect flips y by
  // the canvas's page height.
  canvas.SetPageHeight(Height());
  canvas.SetPageWidth(Width());
  // Runs before the panels print, so what the handler draws lies beneath them.
  if (onPrintPage_) onPrintPage_(*this, ACanvas);
  for (int i = 0; i < ControlCount(); ++i) {
    toolkit::TControl& child = *Controls(i);
    // Only panels print directly from a page. Their bounds are already page coordinates, so no
    // offset is added.
    if (auto* panel = dynamic_cast<TPRPanel*>(&child)) panel->PrintTo(ACanvas, child.BoundsRect());
  }
}

void TPRPage::Paint(TPainter& painter) {
  painter.SetBrush(toolkit::clWhite, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  PaintGrid(painter, Width(), Height(), 0, 0);
  painter.SetFont("Arial", 8, false, false, toolkit::clSilver);
  painter.SetTransparentText(true);
  for (int cm = 1;; ++cm) {
    // Same scale as PaintGrid: 1 cm is cut to 37 and 10 cm lands on 378, so the numbers stand
    // beside the solid lines.
    const int32_t position = static_cast<int32_t>(cm * 37.8);
    // Runs to the longer side; the two tests below stop the shorter one earlier.
    if (position >= std::max(Width(), Height())) break;
    if (position < Width()) painter.TextOut(position + 2, 1, std::to_string(cm));
    if (position < Height()) painter.TextOut(1, position + 1, std::to_string(cm));
  }
  // The raised one-pixel frame inside the edges.
  painter.SetPen(toolkit::clWhite, toolkit::psSolid, 1);
  painter.Line(0, Height() - 1, 0, 0);
  painter.Line(0, 0, Width() - 1, 0);
  painter.SetPen(0x808080, toolkit::psSolid, 1);
  painter.Line(Width() - 1, 0, Width() - 1, Height() - 1);
  painter.Line(Width() - 1, Height() - 1, -1, Height() - 1);
  PaintName(painter, Name(), 4, 4);
}

// ---------------------------------------------------------------- panels

TPRPanel::TPRPanel() {
  SetHeight(100);
  SetBevelOuter(toolkit::bvNone);
  SetColor(toolkit::clWindow);
}

// A plain panel puts nothing of its own on paper; its background, grid, name and frame belong to
// the preview in Paint.
void TPRPanel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) { PrintChildren(ACanvas, ARect); }

// Moves each child's bounds by the panel's printed corner: in a panel printed at (50, 100), a
// label at (10, 20)-(110, 50) prints at (60, 120)-(160, 150). Children print in index order, so
// later ones lie on top.
void TPRPanel::PrintChildren(TPRCanvas& ACanvas, const TRect& ARect) {
  for (int i = 0; i < ControlCount(); ++i) {
    toolkit::TControl& child = *Controls(i);
    TRect r = child.BoundsRect();
    r.Left += ARect.Left;
    r.Right += ARect.Left;
    r.Top += ARect.Top;
    r.Bottom += ARect.Top;
    // Nested panels repeat the same shift with their own rectangle, so offsets add up at any
    // depth. Printable is asked of items only; controls that are neither panel nor item are
    // skipped.
    if (auto* panel = dynamic_cast<TPRPanel*>(&child)) {
      panel->PrintTo(ACanvas, r);
    } else if (auto* item = dynamic_cast<TPRItem*>(&child); item != nullptr && item->Printable()) {
      item->PrintTo(ACanvas, r);
    }
  }
}

// Climbs through nested panels to the page; null when the chain ends without one, which callers
// have to handle.
TPRPage* TPRPanel::FindPage() const {
  if (auto* page = dynamic_cast<TPRPage*>(Parent())) return page;
  if (auto* panel = dynamic_cast<TPRPanel*>(Parent())) return panel->FindPage();
  return nullptr;
}

void TPRPanel::Paint(TPainter& painter) {
  painter.SetBrush(toolkit::clWhite, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  const toolkit::TPoint origin = AbsoluteOrigin();
  PaintGrid(painter, Width(), Height(), origin.X, origin.Y);
  PaintName(painter, Name(), 2, 2);
  PaintDottedFrame(painter, Width(), Height(), toolkit::clGreen);
}

namespace {
// Layout and grid panels go on a page, a panel or nothing.
bool IsPanelParent(const toolkit::TWinControl* parent) {
  return parent == nullptr || dynamic_cast<const TPRPanel*>(parent) != nullptr ||
         dynamic_cast<const TPRPage*>(parent) != nullptr;
}
}  // namespace

void TPRLayoutPanel::SetParent(toolkit::TWinControl* parent) {
  // A control placed on a grid really goes onto its child panel, the part that is printed once per
  // cell.
  if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) parent = &grid->ChildPanel();
  // IsPanelParent accepts null, so parent is not null where the message uses it.
  if (!IsPanelParent(parent)) throw Exception("TPRPage can not set on " + parent->ClassName());
  TPRPanel::SetParent(parent);
}

// The handlers frame the children: what the first one draws lies beneath them, what the second one
// draws lies on top.
void TPRLayoutPanel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  if (beforePrint_) beforePrint_(*this, ACanvas, ARect);
  PrintChildren(ACanvas, ARect);
  if (afterPrint_) afterPrint_(*this, ACanvas, ARect);
}

TPRGridPanel::TPRGridPanel() {
  childPanel_ = &toolkit::NewComponent<TPRChildPanel>(*this);
  childPanel_->SetParent(this);
  // Fills the area that AlignControls leaves, which is one cell and not the whole grid.
  childPanel_->SetAlign(toolkit::alClient);
}

TPRGridPanel::~TPRGridPanel() = default;

void TPRGridPanel::SetParent(toolkit::TWinControl* parent) {
  if (!IsPanelParent(parent)) throw Exception("TPRPage can not set on " + parent->ClassName());
  TPRPanel::SetParent(parent);
}

void TPRGridPanel::SetColCount(int32_t value) {
  if (value == colCount_) return;
  // A cell must stay at least 10 wide by whole division: at width 100, 10 columns pass and 11 give
  // 9 and raise the exception, with the old count kept.
  if (value < 1 || Width() / value < 10) throw Exception("invalid colcount");
  colCount_ = value;
  // The realignment gives the child panel its new cell size, which PrintTo and Paint read.
  Realign();
  Invalidate();
}

void TPRGridPanel::SetRowCount(int32_t value) {
  if (value == rowCount_) return;
  // Same rule for the height: with the panel's initial height of 100, at most 10 rows pass.
  if (value < 1 || Height() / value < 10) throw Exception("invalid rowcount");
  rowCount_ = value;
  Realign();
  Invalidate();
}

// Cuts the area down to the first cell before the children are aligned: 100 pixels in 3 columns
// leave 33 for the child panel.
void TPRGridPanel::AlignControls(TRect& rect) {
  if (colCount_ > 1) rect.Right = rect.Left + (rect.Right - rect.Left) / colCount_;
  if (rowCount_ > 1) rect.Bottom = rect.Top + (rect.Bottom - rect.Top) / rowCount_;
  TPRPanel::AlignControls(rect);
}

// Prints the one child panel once per cell, at shifted positions. pdHorz goes row by row; the
// other direction goes column by column.
void TPRGridPanel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  if (beforePrint_) beforePrint_(*this, ACanvas, ARect);
  const int32_t outer = printDirection_ == pdHorz ? rowCount_ : colCount_;
  const int32_t inner = printDirection_ == pdHorz ? colCount_ : rowCount_;
  for (int32_t i = 0; i < outer; ++i) {
    for (int32_t j = 0; j < inner; ++j) {
      const int32_t col = printDirection_ == pdHorz ? j : i;
      const int32_t row = printDirection_ == pdHorz ? i : j;
      // The offset comes from the full width, not from the cut cell width, so rounding does not
      // add up: at width 100 with 7 columns the last one starts at 600 / 7 = 85, where 6 cells of
      // 14 would give 84. The 64-bit product cannot overflow.
      const auto dx = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{col} * Width()) / colCount_));
      const auto dy = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{row} * Height()) / rowCount_));
      const TRect cell = toolkit::Bounds(ARect.Left + dx, ARect.Top + dy, childPanel_->Width(), childPanel_->Height());
      // Runs just before its cell prints, so a handler can fill the shared child panel with that
      // cell's contents.
      if (beforePrintChild_) beforePrintChild_(*this, ACanvas, col, row, cell);
      childPanel_->PrintTo(ACanvas, cell);
      if (afterPrintChild_) afterPrintChild_(*this, ACanvas, col, row, cell);
    }
  }
  if (afterPrint_) afterPrint_(*this, ACanvas, ARect);
}

void TPRGridPanel::Paint(TPainter& painter) {
  // A single cell looks like an ordinary panel.
  if (colCount_ * rowCount_ <= 1) {
    TPRPanel::Paint(painter);
    return;
  }
  // Grey covers the cells that are only repeated in print; the first cell, where the child panel
  // sits, is then painted white.
  painter.SetBrush(0xEFEFEF, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  painter.SetBrush(toolkit::clWhite, toolkit::bsSolid);
  painter.FillRect(toolkit::Bounds(0, 0, childPanel_->Width(), childPanel_->Height()));
  const toolkit::TPoint origin = AbsoluteOrigin();
  PaintGrid(painter, Width(), Height(), origin.X, origin.Y);
  painter.SetPen(toolkit::clBlue, toolkit::psDot, 1);
  for (int32_t c = 1; c < colCount_; ++c) {
    // Same formula as in PrintTo, so the dividing lines show where the cells will print.
    const auto x = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{c} * Width()) / colCount_));
    painter.Line(x, 0, x, Height());
  }
  for (int32_t r = 1; r < rowCount_; ++r) {
    const auto y = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{r} * Height()) / rowCount_));
    painter.Line(0, y, Width(), y);
  }
  // ChildPanel paints itself above this, as every child does.
  PaintDottedFrame(painter, Width(), Height(), toolkit::clBlue);
}

// ---------------------------------------------------------------- items

TPRItem::TPRItem() { SetBounds(0, 0, 100, 30); }

void TPRItem::SetParent(toolkit::TWinControl* parent) {
  if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) parent = &grid->ChildPanel();
  // Unlike a layout panel, an item cannot lie directly on a page, since a page prints only its
  // panels. Null is accepted and detaches the item.
  if (parent != nullptr && dynamic_cast<TPRPanel*>(parent) == nullptr) {
    throw Exception("this component must set on TPRPanel");
  }
  TGraphicControl::SetParent(parent);
}

// The base item leaves no mark; derived items override this.
void TPRItem::PrintTo(TPRCanvas&, const TRect&) {}

TPRPage* TPRItem::FindPage() const {
  if (auto* panel = dynamic_cast<TPRPanel*>(Parent())) return panel->FindPage();
  return nullptr;
}

// ---------------------------------------------------------------- labels

TPRCustomLabel::TPRCustomLabel() = default;

void TPRCustomLabel::SetFontColor(TColor value) {
  // The limit is 0x0FFFFFFF. The check comes first, so a refused colour leaves the label
  // unchanged.
  if (value > 268435455) throw pdf::EPdfInvalidValue("the color you selected is not allowed.");
  if (value == fontColor_) return;
  fontColor_ = value;
  Invalidate();
}

void TPRCustomLabel::SetFontName(TPRFontName value) {
  if (value == fontName_) return;
  fontName_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetFontSize(float value) {
  // Written as a negation so that NaN is ignored too, along with zero and negative sizes.
  if (!(value > 0) || value == fontSize_) return;
  fontSize_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetFontBold(bool value) {
  if (value == fontBold_) return;
  fontBold_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetFontItalic(bool value) {
  if (value == fontItalic_) return;
  fontItalic_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetCharSpace(float value) {
  // Negative spacing is accepted here and draws the characters closer together.
  if (value == charSpace_) return;
  charSpace_ = value;
  Invalidate();
}

void TPRCustomLabel::SetWordSpace(float value) {
  // Negative values and NaN are ignored; zero is accepted.
  if (!(value >= 0) || value == wordSpace_) return;
  wordSpace_ = value;
  Invalidate();
}

// Ends with Invalidate, which is why the font setters do not call it themselves.
void TPRCustomLabel::UpdateScreenFont() {
  static const char* const kFaces[] = {"Courier New", "Arial", "Times New Roman"};
  // The font name's enum value is the index, so this list and the one in GetPdfFontName must keep
  // the enum's order.
  screenFontFace_ = kFaces[fontName_];
  // Three quarters of the PDF size, halves to even: 12 gives 9, 10 gives 7.5 and so 8, 14 gives
  // 10.5 and so 10.
  screenFontSize_ = RoundHalfEven(static_cast<double>(fontSize_) * 0.75);
  Invalidate();
}

std::string TPRCustomLabel::GetPdfFontName() const {
  static const char* const kFamilies[] = {"FixedWidth", "Arial", "Times"};
  std::string name = kFamilies[fontName_];
  // Only the regular Times face carries a suffix of its own; regular Arial keeps the bare family
  // name, and bold Arial becomes Arial-Bold.
  if (fontName_ == fnTimesRoman && !fontBold_ && !fontItalic_) return "Times-Roman";
  if (fontBold_ && fontItalic_) return name + "-BoldItalic";
  if (fontBold_) return name + "-Bold";
  if (fontItalic_) return name + "-Italic";
  return name;
}

void TPRLabel::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  Invalidate();
}

void TPRLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

void TPRLabel::SetAlignJustified(bool value) {
  alignJustified_ = value;
  Invalidate();
}

// Used for printing, measuring and preview alike, so all three work with the same font and
// spacing.
void TPRLabel::SetupCanvas(pdf::TPdfCanvas& ACanvas) {
  ACanvas.SetFont(GetPdfFontName(), FontSize());
  ACanvas.SetRGBFillColor(FontColor());
  ACanvas.SetWordSpace(WordSpace());
  if (!alignJustified_) {
    ACanvas.SetCharSpace(CharSpace());
    return;
  }
  // The text has to be measured without spacing first, or the spacing left from an earlier label
  // would count as text width.
  ACanvas.SetCharSpace(0);
  const float width = ACanvas.TextWidth(caption_);
  const int32_t count = pdf::CharacterCount(caption_);
  // Spreads the free width over the gaps between characters: width 200, text 150 and 11 characters
  // give 50 / 10 = 5. With fewer than two characters there is no gap, and the test avoids dividing
  // by zero. Text wider than the label gives a negative value and keeps the spacing at 0.
  const float space = count < 2 ? 0.0f : (static_cast<float>(Width()) - width) / static_cast<float>(count - 1);
  if (space > 0) ACanvas.SetCharSpace(space);
}

// Works without an open report, since it measures on the page's own document. Outside a page there
// are no metrics, and it throws where Paint merely returns.
float TPRLabel::GetTextWidth() {
  TPRPage* page = FindPage();
  if (page == nullptr) throw toolkit::EInvalidOperation("GetTextWidth --the label is not inside a page.");
  pdf::TPdfCanvas& canvas = page->MeasureDoc().GetCanvas();
  SetupCanvas(canvas);
  return canvas.TextWidth(caption_);
}

void TPRLabel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  if (caption_.empty()) return;
  SetupCanvas(CanvasOf(ACanvas, "PrintTo"));
  ACanvas.DrawTextInRect(ARect, caption_, alignment_, clipping_);
}

// Places each character by the PDF font's widths, so the preview shows the printed spacing even
// though the screen font has other widths.
void TPRLabel::Paint(TPainter& painter) {
  if (caption_.empty()) return;
  TPRPage* page = FindPage();
  if (page == nullptr) return;  // no metrics to place the text with
  pdf::TPdfCanvas& canvas = page->MeasureDoc().GetCanvas();
  SetupCanvas(canvas);
  const double width = canvas.TextWidth(caption_);
  double x = 0;
  if (alignment_ == toolkit::taRightJustify) x = Width() - RoundHalfEven(width);
  // Free space of 37 gives 18.5 and so 18; 39 gives 19.5 and so 20.
  if (alignment_ == toolkit::taCenter) x = RoundHalfEven((Width() - width) / 2);

  std::string text = caption_;
  // One trailing line break is dropped so that it is not drawn as characters.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  const pdf::TPdfFont* font = canvas.Attribute().Font();
  const double size = canvas.Attribute().FontSize();
  const double charSpace = canvas.Attribute().CharSpace();
  painter.SetFont(ScreenFontFace(), ScreenFontSize(), FontBold(), FontItalic(), FontColor());
  painter.SetTransparentText(true);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the drawing position is rounded; x itself stays exact, so errors do not build up along
    // the line.
    painter.TextOut(RoundHalfEven(x), 0, std::string(1, text[i]));
    const int32_t glyph = font != nullptr ? font->GetCharWidth(text, static_cast<int32_t>(i + 1)) : 0;
    // Glyph widths are thousandths of the font size: a width of 500 at size 12 advances by 6, plus
    // the character spacing.
    x += glyph * size / 1000 + charSpace;
    if (text[i] == ' ') x += WordSpace();
  }
}

// ---------------------------------------------------------------- shapes

void TPRShape::SetLineWidth(float value) {
  // Zero is accepted; NaN fails the comparison and is ignored.
  if (!(value >= 0) || value == lineWidth_) return;
  lineWidth_ = value;
  Invalidate();
}

void TPRShape::SetLineColor(TColor value) {
  if (value == lineColor_) return;
  lineColor_ = value;
  Invalidate();
}

void TPRShape::SetLineStyle(TPenStyle value) {
  if (value == lineStyle_) return;
  lineStyle_ = value;
  Invalidate();
}

void TPRShape::SetFillColor(TColor value) {
  if (value == fillColor_) return;
  fillColor_ = value;
  Invalidate();
}

void TPRShape::SetDashByStyle(pdf::TPdfCanvas& ACanvas, TPenStyle AStyle) {
  switch (AStyle) {
    case toolkit::psSolid:
    case toolkit::psInsideFrame: ACanvas.SetDash({0}, 0); break;
    case toolkit::psDash: ACanvas.SetDash({16, 8}, 0); break;
    // A single number serves for both dash and gap: 3 on, 3 off.
    case toolkit::psDot: ACanvas.SetDash({3}, 0); break;
    case toolkit::psDashDot: ACanvas.SetDash({8, 7, 2, 7}, 0); break;
    case toolkit::psDashDotDot: ACanvas.SetDash({8, 4, 2, 4, 2, 4}, 0); break;
    // The dash set earlier stays in force, so a caller must not stroke with this style;
    // TPRRect::PrintTo leaves the stroke out.
    case toolkit::psClear: break;
  }
}

namespace {
// Prefers the height of the item's own page; the canvas's height serves items whose panel is on no
// page.
int32_t PageHeightFor(const TPRItem& item, const pdf::TPdfCanvas& canvas) {
  const TPRPage* page = item.FindPage();
  return page != nullptr ? page->Height() : canvas.GetPageHeight();
}
}  // namespace

// Draws a rectangle when both sides exceed 1, a horizontal line when only the width does and a
// vertical line when only the height does. Smaller items print nothing, and lines are never
// filled.
void TPRRect::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  pdf::TPdfCanvas& canvas = CanvasOf(ACanvas, "PrintTo");
  const int32_t width = Width();
  const int32_t height = Height();
  const bool lineVisible = LineColor() != toolkit::clNone && LineStyle() != toolkit::psClear;
  const bool filled = FillColor() != toolkit::clNone && width > 1 && height > 1;
  if (width <= 1 && height <= 1) return;
  if (!lineVisible && !filled) return;

  const int32_t pageHeight = PageHeightFor(*this, canvas);
  const auto left = static_cast<float>(ARect.Left);
  const auto yTop = static_cast<float>(pageHeight - ARect.Top);
  // Together with the -1 on the right this puts the edges on the last pixels inside: on a page 842
  // high, (10, 20)-(110, 50) runs from x 10 to 109 and from y 822 down to 793.
  const auto yBottom = static_cast<float>(height > 1 ? pageHeight - ARect.Bottom + 1 : pageHeight - ARect.Bottom);
  const auto xRight = static_cast<float>(ARect.Right - 1);

  SetDashByStyle(canvas, LineStyle());
  // Goes from the top left to the right, down and back to the left; an item 1 wide or high takes
  // just one of these segments.
  canvas.MoveTo(left, yTop);
  if (width > 1) {
    canvas.LineTo(xRight, yTop);
    if (height > 1) canvas.LineTo(xRight, yBottom);
  }
  if (height > 1) canvas.LineTo(left, yBottom);
  if (filled) canvas.SetRGBFillColor(FillColor());
  if (LineColor() != toolkit::clNone) {
    canvas.SetRGBStrokeColor(LineColor());
    canvas.SetLineWidth(LineWidth());
  }
  // A plain line is stroked open, because closing it would add a segment back over itself.
  if (filled && lineVisible) {
    canvas.ClosePathFillStroke();
  } else if (filled) {
    canvas.ClosePath();
    canvas.Fill();
  } else if (width > 1 && height > 1) {
    canvas.ClosePathStroke();
  } else {
    canvas.Stroke();
    canvas.NewPath();
  }
}

void TPRRect::Paint(TPainter& painter) {
  const int32_t w = Width();
  const int32_t h = Height();
  // The fill goes first so that the outline stays visible on top of it.
  if (FillColor() != toolkit::clNone) {
    painter.SetBrush(FillColor(), toolkit::bsSolid);
    painter.FillRect(toolkit::Rect(0, 0, w, h));
  }
  if (LineColor() != toolkit::clNone) {
    painter.SetPen(LineColor(), LineStyle(), RoundHalfEven(LineWidth()));
    painter.Polyline({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}});
  }
}

// ---------------------------------------------------------------- images

TPRImage::TPRImage() : picture_(std::make_unique<toolkit::TPicture>()) { Randomize(); }

TPRImage::~TPRImage() = default;

void TPRImage::SetPicture(const toolkit::TPicture& value) {
  // Checked before the assignment, which is what leaves the old picture in place on failure.
  if (value.Graphic() != nullptr && value.Bitmap() == nullptr) throw Exception("only bitmap image is allowed.");
  *picture_ = value;
  Invalidate();
}

void TPRImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}

std::string NextFreeImageName(const std::string& name, int32_t start,
                              const std::function<bool(const std::string&)>& taken) {
  constexpr int32_t kCandidates = 65535;
  int32_t k = start;
  for (int32_t tries = 0; tries < kCandidates; ++tries) {
    std::string candidate = name + std::to_string(k);
    if (!taken(candidate)) return candidate;
    // The numbers 0 to 65534 make 65535 candidates, as many as there are tries, so from a start in
    // that range each is tested once: 65533, 65534, 0, 1 and so on.
    k = k >= kCandidates - 1 ? 0 : k + 1;
  }
  throw Exception("image count over max value..");
}

std::string TPRImage::PrepareImage(pdf::TPdfDoc& doc, const toolkit::TGraphic& graphic, const char* creatorName,
                                   bool freshRandomEachTry) {
  std::string name;
  if (sharedImage_) {
    name = Name();
    // The match is by name alone and the graphic is not compared: a picture changed between pages,
    // or a second shared image of the same name, prints the one registered first in this document.
    if (doc.LookupXObject(name) != nullptr) return name;
  } else if (freshRandomEachTry) {
    // Draws can repeat a number, so the tries are limited, not the candidates.
    for (int32_t tries = 0;; ++tries) {
      if (tries == 65535) throw Exception("image count over max value..");
      std::string candidate = Name() + std::to_string(RandomBelow(65535));
      if (doc.LookupXObject(candidate) == nullptr) {
        name = std::move(candidate);
        break;
      }
    }
  } else {
    // With the name Logo and a start of 120 this tries Logo120, then Logo121 if that is taken.
    name = NextFreeImageName(Name(), RandomBelow(65534),
                             [&doc](const std::string& candidate) { return doc.LookupXObject(candidate) != nullptr; });
  }
  doc.AddImage(name, pdf::CreatePdfImage(graphic, creatorName));
  return name;
}

void TPRImage::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  const toolkit::TBitmap* bitmap = picture_->Bitmap();
  // Without pixels nothing prints; the placeholder belongs to the preview only.
  if (bitmap == nullptr || bitmap->Empty()) return;
  PrintGraphic(ACanvas, ARect, *bitmap, "Pdf-Bitmap", false);
}

void TPRImage::PrintGraphic(TPRCanvas& ACanvas, const TRect& ARect, const toolkit::TGraphic& graphic,
                            const char* creatorName, bool freshRandomEachTry) {
  pdf::TPdfCanvas& canvas = CanvasOf(ACanvas, "PrintTo");
  // The image must be registered before it is drawn, because the canvas refers to it by name.
  const std::string name = PrepareImage(canvas.GetDoc(), graphic, creatorName, freshRandomEachTry);
  const int32_t pageHeight = PageHeightFor(*this, canvas);
  if (stretch_) {
    DrawStretched(canvas, ARect, pageHeight, graphic, name);
    return;
  }
  const auto left = static_cast<float>(ARect.Left);
  const int32_t pw = graphic.Width();
  const int32_t ph = graphic.Height();
  // The first four numbers place the picture, the next four the clipping area, both from the
  // bottom left. On a page 842 high, an item at top 100 and 30 high with a picture 50 high puts
  // the picture's bottom at 692 and the clip's at 712, so the lowest 20 are cut off.
  canvas.DrawXObjectEx(left, static_cast<float>(pageHeight - ARect.Top - ph), static_cast<float>(pw),
                       static_cast<float>(ph), left, static_cast<float>(pageHeight - ARect.Top - Height()),
                       static_cast<float>(Width()), static_cast<float>(Height()), name);
}

void TPRImage::DrawStretched(pdf::TPdfCanvas& canvas, const TRect& ARect, int32_t pageHeight,
                             const toolkit::TGraphic&, const std::string& name) {
  // The drawing position is the item's bottom left corner: on a page 842 high, a bottom edge at
  // 130 gives y 712.
  canvas.DrawXObject(static_cast<float>(ARect.Left), static_cast<float>(pageHeight - ARect.Bottom),
                     static_cast<float>(Width()), static_cast<float>(Height()), name);
}

void TPRImage::PaintPlaceholder(TPainter& painter) {
  PaintDottedFrame(painter, Width(), Height(), toolkit::clBlue);
  PaintName(painter, Name(), 4, 4);
}

void TPRImage::Paint(TPainter& painter) {
  if (picture_->Empty()) {
    PaintPlaceholder(painter);
    return;
  }
  const toolkit::TPainterPicture pixels = ToPainterPicture(*picture_->Graphic());
  if (stretch_) {
    painter.StretchDraw(ClientRect(), pixels);
  } else {
    painter.StretchDraw(toolkit::Bounds(0, 0, pixels.Width, pixels.Height), pixels);
  }
}

toolkit::TPainterPicture ToPainterPicture(const toolkit::TGraphic& graphic) {
  toolkit::TPainterPicture result;
  // An empty graphic gives a picture without pixels.
  if (graphic.Empty()) return result;
  std::unique_ptr<toolkit::TBitmap> bitmap = graphic.ToBitmap();
  // Brings other pixel formats to three bytes per pixel, which the loop below depends on.
  bitmap->SetPixelFormat(toolkit::TPixelFormat::pf24bit);
  result.Width = bitmap->Width();
  result.Height = bitmap->Height();
  // Widened before multiplying, so that a large picture does not overflow 32 bits.
  result.Rgb.resize(static_cast<size_t>(result.Width) * static_cast<size_t>(result.Height) * 3);
  uint8_t* out = result.Rgb.data();
  for (int32_t y = 0; y < result.Height; ++y) {
    // Each row starts at its own ScanLine address, so padding at the row ends does not matter; the
    // output runs on without gaps.
    const uint8_t* row = bitmap->ScanLine(y);
    for (int32_t x = 0; x < result.Width; ++x, out += 3, row += 3) {
      // Bitmap rows store blue, green, red and the painter takes red first: 00 00 FF becomes FF 00
      // 00.
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
    }
  }
  return result;
}

}  // namespace kestravo::layout
