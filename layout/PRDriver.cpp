#include "layout/PRDriver.h"

#include "layout/PRPages.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"
#include "toolkit/SafeFile.h"

namespace kestravo::layout {

// ---------------------------------------------------------------- outlines

TPROutlineRoot& TPROutlineRoot::CreateOutline(pdf::TPdfDoc& doc) {
  pdf::TPdfOutlineRoot& root = doc.GetOutlineRoot();
  std::unique_ptr<TPROutlineRoot> companion(new TPROutlineRoot(&root));
  TPROutlineRoot& result = *companion;
  root.SetCompanion(std::move(companion));
  return result;
}

// ---------------------------------------------------------------- TPReport

TPReport::TPReport() : creationDate_(toolkit::Now()), canvas_(std::make_unique<TPRCanvas>()) {}

TPReport::~TPReport() { AbortDocument(); }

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

void TPReport::BeginDocument() {
  AbortDocument();
  auto doc = std::make_unique<pdf::TPdfDoc>();
  doc->SetUseOutlines(useOutlines_);
  doc->SetCompressionMethod(compressionMethod_);
  doc->StartDocument();
  TPROutlineRoot* outline = useOutlines_ ? &TPROutlineRoot::CreateOutline(*doc) : nullptr;

  pdf::TPdfCatalog& root = doc->GetRoot();
  root.SetPageMode(pageMode_);
  root.SetPageLayout(pageLayout_);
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

  doc_ = std::move(doc);
  outlineRoot_ = outline;
  pageCount_ = 0;
}

void TPReport::PrintPage(TPRPage& APage) {
  if (!doc_) throw toolkit::EInvalidOperation("document is null..");
  doc_->AddPage();
  ++pageCount_;
  canvas_->SetPdfCanvas(&doc_->GetCanvas());
  APage.PrintTo(*canvas_);
}

void TPReport::SetSystemFileName(const std::string& utf8) {
  fileName_ = toolkit::Utf8ToAnsi(utf8);
  systemFileName_ = utf8;
}

void TPReport::EndDocument() {
  if (!doc_) throw toolkit::EInvalidOperation("document is null..");
  // The document is discarded once written: it frees its objects as they
  // go out, so that it and the file are never both whole in memory.
  try {
    // File names are ANSI bytes unless the system's own spelling was given.
    toolkit::SaveFileSafely(
        fileName_,
        toolkit::TFileStream::TSystemName{systemFileName_.empty() ? toolkit::AnsiToUtf8(fileName_) : systemFileName_},
        [this](toolkit::TStream& file) {
          if (outputFilter_) {
            std::unique_ptr<toolkit::TStream> filtered = outputFilter_(file);
            doc_->SaveToStreamAndClose(*filtered);
          } else {
            doc_->SaveToStreamAndClose(file);
          }
        });
  } catch (...) {
    // A write that began and failed has consumed the document: the report
    // holds none any more, as after AbortDocument.
    if (!doc_->HasDocument()) AbortDocument();
    throw;
  }
  AbortDocument();
}

void TPReport::AbortDocument() {
  // The outline companion goes with the document that owns it.
  outlineRoot_ = nullptr;
  canvas_->SetPdfCanvas(nullptr);
  doc_.reset();
}

}  // namespace kestravo::layout
