#pragma once
// The report driver: opens a document, prints page layouts into it and
// writes the file in one pass; and the report side of the outline tree.

#include "layout/PRCanvas.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfOutlines.h"
#include "toolkit/Component.h"
#include "toolkit/DateTime.h"
#include "toolkit/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestravo::layout {

class TPRPage;

// The report side of an outline entry: refers to the document's entry.
class TPROutlineEntry : public toolkit::TObject, public pdf::TPdfOutlineCompanion {
 public:
  std::string ClassName() const override { return "TPROutlineEntry"; }
  pdf::TPdfOutlineEntry* Data() const { return data_; }

 protected:
  explicit TPROutlineEntry(pdf::TPdfOutlineEntry* data) : data_(data) {}

 private:
  pdf::TPdfOutlineEntry* data_;
};

class TPROutlineRoot : public TPROutlineEntry {
 public:
  std::string ClassName() const override { return "TPROutlineRoot"; }
  // Creates the companion of the document's outline root; the root owns it
  // and frees it with the document.
  static TPROutlineRoot& CreateOutline(pdf::TPdfDoc& doc);

 private:
  explicit TPROutlineRoot(pdf::TPdfOutlineRoot* root) : TPROutlineEntry(root) {}
};

// Opens a document, prints page layouts into it, writes it to FileName.
class TPReport : public toolkit::TComponent, public pdf::TAbstractPReport {
 public:
  TPReport();
  ~TPReport() override;
  std::string ClassName() const override { return "TPReport"; }

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value) {
    fileName_ = value;
    systemFileName_.clear();
  }
  // The target as the file system spells it (UTF-8), for a name the code
  // page cannot hold; FileName() becomes its ANSI form, for the messages.
  void SetSystemFileName(const std::string& utf8);
  const std::string& SystemFileName() const { return systemFileName_; }
  const std::string& Author() const { return author_; }
  void SetAuthor(const std::string& value);
  TDateTime CreationDate() const { return creationDate_; }
  void SetCreationDate(TDateTime value);
  const std::string& Creator() const { return creator_; }
  void SetCreator(const std::string& value);
  const std::string& Keywords() const { return keywords_; }
  void SetKeywords(const std::string& value);
  TDateTime ModDate() const { return modDate_; }
  void SetModDate(TDateTime value);
  const std::string& Subject() const { return subject_; }
  void SetSubject(const std::string& value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value);
  pdf::TPdfPageLayout PageLayout() const { return pageLayout_; }
  void SetPageLayout(pdf::TPdfPageLayout value);
  pdf::TPdfPageMode PageMode() const { return pageMode_; }
  void SetPageMode(pdf::TPdfPageMode value);
  pdf::TPdfPageMode NonFullScreenPageMode() const { return nonFullScreenPageMode_; }
  // pmFullScreen is stored as pmUseNone.
  void SetNonFullScreenPageMode(pdf::TPdfPageMode value);
  pdf::TPdfCompressionMethod CompressionMethod() const { return compressionMethod_; }
  void SetCompressionMethod(pdf::TPdfCompressionMethod value) { compressionMethod_ = value; }
  bool UseOutlines() const { return useOutlines_; }
  void SetUseOutlines(bool value);
  pdf::TPdfViewerPreferences ViewerPreference() const { return viewerPreference_; }
  void SetViewerPreference(pdf::TPdfViewerPreferences value);

  int32_t PageCount() const { return pageCount_; }
  // Set only while a document with outlines is open; owned by the document.
  TPROutlineRoot* OutlineRoot() const { return outlineRoot_; }
  // The open document, or null.
  pdf::TPdfDoc* Doc() const { return doc_.get(); }

  // Discards an open document unwritten, then opens a new one.
  void BeginDocument();
  // Appends a page to the open document and prints the layout onto it.
  void PrintPage(TPRPage& APage);
  // Writes the open document to FileName and closes it, as
  // toolkit::SaveFileSafely saves: into a temporary file in the same folder,
  // flushed to the disk and only then put in FileName's place (a pipe or a
  // device is written into instead): on any failure FileName is untouched,
  // nothing is left beside it and the error reaches the caller. A failure
  // before writing began (the file cannot be created, no page) leaves the
  // document open; once writing has begun the document is gone, whatever
  // happens, and the report holds none (as after AbortDocument).
  void EndDocument();
  // Closes the open document without writing anything.
  void AbortDocument();

  // Tests and diagnostics: the document is written through the stream the
  // filter returns, which passes the bytes on to the file. Empty: none.
  using TOutputFilter = std::function<std::unique_ptr<toolkit::TStream>(toolkit::TStream& file)>;
  void SetOutputFilterForTesting(TOutputFilter filter) { outputFilter_ = std::move(filter); }

 private:
  void CheckClosed(const char* operation) const;

  std::string fileName_ = "default.pdf";
  std::string systemFileName_;
  std::string author_;
  TDateTime creationDate_ = 0;
  std::string creator_;
  std::string keywords_;
  TDateTime modDate_ = 0;
  std::string subject_;
  std::string title_;
  pdf::TPdfPageLayout pageLayout_ = pdf::plSinglePage;
  pdf::TPdfPageMode pageMode_ = pdf::pmUseNone;
  pdf::TPdfPageMode nonFullScreenPageMode_ = pdf::pmUseNone;
  pdf::TPdfCompressionMethod compressionMethod_ = pdf::cmNone;
  bool useOutlines_ = false;
  pdf::TPdfViewerPreferences viewerPreference_;

  int32_t pageCount_ = 0;
  TPROutlineRoot* outlineRoot_ = nullptr;
  std::unique_ptr<pdf::TPdfDoc> doc_;
  std::unique_ptr<TPRCanvas> canvas_;
  TOutputFilter outputFilter_;
};

}  // namespace kestravo::layout
