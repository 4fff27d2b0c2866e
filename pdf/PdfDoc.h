#pragma once
// The document being built (object table, catalog, information, page tree,
// fonts, registered images) and the file parts it writes in one pass: header,
// numbered objects, cross-reference section and trailer.

#include "pdf/PdfCanvas.h"
#include "pdf/PdfTypes.h"
#include "toolkit/ClassRegistry.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestravo::pdf {

class TPdfOutlineRoot;

enum TPdfPageLayout : uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPdfPageMode : uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TPdfViewerPreference : uint8_t { vpHideToolbar, vpHideMenubar, vpHideWindowUI, vpFitWindow, vpCenterWindow };
enum TPdfCompressionMethod : uint8_t { cmNone };

// Set of viewer preferences: bit 0 is vpHideToolbar ... bit 4 vpCenterWindow.
class TPdfViewerPreferences {
 public:
  constexpr TPdfViewerPreferences() = default;
  constexpr TPdfViewerPreferences(std::initializer_list<TPdfViewerPreference> items) {
    for (TPdfViewerPreference item : items) Include(item);
  }
  constexpr bool Contains(TPdfViewerPreference item) const { return (bits_ >> item) & 1u; }
  constexpr void Include(TPdfViewerPreference item) { bits_ = static_cast<uint8_t>(bits_ | (1u << item)); }
  constexpr void Exclude(TPdfViewerPreference item) { bits_ = static_cast<uint8_t>(bits_ & ~(1u << item)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint8_t Bits() const { return bits_; }

 private:
  uint8_t bits_ = 0;
};

// Rows of constant tables that fill a dictionary.
struct TPDF_STR_TBL {
  std::string_view Key;
  std::string_view Value;
};
struct TPDF_INT_TBL {
  std::string_view Key;
  int32_t Value;
};

// One line of the cross-reference section.
class TPdfXrefEntry {
 public:
  // In use ("n") with the object, or the free head ("f", generation 65535)
  // without one.
  explicit TPdfXrefEntry(std::unique_ptr<TPdfObject> value);

  const std::string& EntryType() const { return entryType_; }
  int32_t ByteOffset() const { return byteOffset_; }
  void SetByteOffset(int32_t offset) { byteOffset_ = offset; }
  int32_t GenerationNumber() const { return generationNumber_; }
  TPdfObject* Value() const { return value_.get(); }
  // Offset in 10 digits, generation in 5, the type: 18 bytes, no line end.
  std::string EntryLine() const;

 private:
  friend class TPdfXref;
  std::string entryType_;
  int32_t byteOffset_ = -1;
  int32_t generationNumber_ = 0;
  std::unique_ptr<TPdfObject> value_;
};

// The object table: entry k holds object k; entry 0 is the free head.
class TPdfXref : public TPdfObjectMgr {
 public:
  TPdfXref();
  TPdfObject* ObjectByNumber(int32_t number) const override;
  TPdfXrefEntry& EntryAt(int32_t index) const {
    const auto i = static_cast<size_t>(index);
    return blocks_[i / kBlockSize][i % kBlockSize];
  }
  int32_t EntryCount() const { return static_cast<int32_t>(count_); }
  // Destroys the object of that entry: ObjectByNumber finds none afterwards.
  void ReleaseObject(int32_t number);
  // Counts the objects destroyed so: a lookup that resolved references
  // holds while the count has not moved (adding objects changes no number).
  uint64_t Releases() const { return releases_; }
  void WriteTo(TStream& stream) const;

 protected:
  void DoAddObject(std::unique_ptr<TPdfObject> obj) override;

 private:
  void Append(std::unique_ptr<TPdfObject> obj);

  // Entries are kept in blocks, not one allocation each: a document's
  // objects lie between them in the heap, and the memory of objects freed
  // after writing goes back to the system only in whole free pages.
  static constexpr size_t kBlockSize = 256;
  mutable std::vector<std::vector<TPdfXrefEntry>> blocks_;
  size_t count_ = 0;
  uint64_t releases_ = 0;
};

class TPdfHeader {
 public:
  void WriteTo(TStream& stream) const;
};

class TPdfTrailer {
 public:
  explicit TPdfTrailer(TPdfObjectMgr* manager);
  TPdfDictionary& Dictionary() const { return *dictionary_; }
  int32_t XrefAddress() const { return xrefAddress_; }
  void SetXrefAddress(int32_t address) { xrefAddress_ = address; }
  void WriteTo(TStream& stream);

 private:
  std::unique_ptr<TPdfDictionary> dictionary_;
  int32_t xrefAddress_ = 0;
};

// A typed view on a dictionary owned by the object table.
class TPdfDictionaryWrapper {
 public:
  TPdfDictionaryWrapper() = default;
  virtual ~TPdfDictionaryWrapper() = default;
  TPdfDictionaryWrapper(const TPdfDictionaryWrapper&) = delete;
  TPdfDictionaryWrapper& operator=(const TPdfDictionaryWrapper&) = delete;

  virtual void SetDictionary(TPdfDictionary* dict) {
    dictionary_ = dict;
    ++revision_;
  }
  TPdfDictionary* Dictionary() const { return dictionary_; }
  // Counts the SetDictionary calls (another dictionary may lie where an
  // earlier one lay).
  uint64_t Revision() const { return revision_; }

  static void AddNameEntries(TPdfDictionary& dict, std::span<const TPDF_STR_TBL> rows);
  static void AddNumberEntries(TPdfDictionary& dict, std::span<const TPDF_INT_TBL> rows);

 private:
  TPdfDictionary* dictionary_ = nullptr;
  uint64_t revision_ = 0;
};

// Document information; every setter stores a text and moves its key last.
class TPdfInfo : public TPdfDictionaryWrapper {
 public:
  void SetAuthor(const std::string& text);
  void SetCreator(const std::string& text);
  void SetTitle(const std::string& text);
  void SetSubject(const std::string& text);
  void SetKeywords(const std::string& text);
  void SetCreationDate(TDateTime dateTime);
  void SetModDate(TDateTime dateTime);
};

class TPdfCatalog : public TPdfDictionaryWrapper {
 public:
  // Replaces the value in place when the key exists (its position is kept).
  void SetPageLayout(TPdfPageLayout layout);
  void SetPageMode(TPdfPageMode mode);
  void SetNonFullScreenPageMode(TPdfPageMode mode);
  void SetViewerPreference(TPdfViewerPreferences preferences);
  // Only a dictionary of type "Pages" is taken.
  void SetPages(const TPdfDictionary& dict);
};

// A font of a document: the font dictionary (owned by the object table) and
// the widths the canvas measures with.
class TPdfFont : public TPdfDictionaryWrapper {
 public:
  // The base font only keeps the name; subclasses build and register the
  // dictionary.
  TPdfFont(TPdfXref& xref, const std::string& name);
  // The registered name the font was created with ("Arial", ...).
  const std::string& Name() const { return name_; }
  // Width in thousandths of the font size of the byte at the 1-based
  // position; 0 in the base class.
  virtual int32_t GetCharWidth(std::string_view text, int32_t pos) const;
  // The width of every byte value when GetCharWidth is a table lookup (the
  // canvas then measures without a call per byte); null in the base class.
  virtual const uint16_t* ByteWidths() const;
  // Tells one content of ByteWidths from every other, in every document and
  // thread: whatever measures from the table may keep what it computed for
  // a serial. Below 2^48.
  uint64_t WidthsSerial() const { return widthsSerial_; }

 protected:
  // For a subclass whose ByteWidths table has just changed: a serial never
  // given before.
  void RenewWidthsSerial();
  // For a subclass whose table has just been loaded from a table of static
  // storage, which names its content for good.
  void SetWidthsSource(const void* AStaticTable);

 private:
  std::string name_;
  uint64_t widthsSerial_;
};

// The font registry's family: a class constructed with the object table and
// the registered name. Look up with toolkit::FindClassAs<TPdfFontClass>(name).
using TPdfFontClass = kestravo::toolkit::TClassOf<TPdfFont, TPdfXref&, const std::string&>;

// Base of the report driver; no behaviour of its own.
class TAbstractPReport {
 public:
  virtual ~TAbstractPReport() = default;
};

// Appends the kid (an indirect page or Pages node) to "Kids" as a reference
// and sets "Count" to the number of kids.
void AppendKid(TPdfDictionary& pages, const TPdfDictionary& kid);
// The "Font" or "XObject" dictionary of the page's "Resources"; null if absent.
TPdfDictionary* PageResource(const TPdfDictionary& page, std::string_view kind);

class TPdfDoc {
 public:
  TPdfDoc();
  ~TPdfDoc();
  TPdfDoc(const TPdfDoc&) = delete;
  TPdfDoc& operator=(const TPdfDoc&) = delete;

  // Closes any open document and builds a new empty one.
  void StartDocument();
  // Destroys the open document; the canvas forgets its page. No effect
  // without a document.
  void CloseDocument();
  // StartDocument, AddPage, then the canvas stops writing; returns it.
  TPdfCanvas& StartMeasuringDocument();
  // A new page of the default size, made the canvas's current page.
  void AddPage();

  TPdfCanvas& GetCanvas() const;
  TPdfInfo& GetInfo() const;
  TPdfCatalog& GetRoot() const;
  TPdfOutlineRoot& GetOutlineRoot() const;
  // The document's font of that registered name, created on first use.
  TPdfFont& GetFont(const std::string& name);
  // Raises Exception "CreateFont --InvalidFontName:<name>" for an unknown name.
  TPdfFont& CreateFont(const std::string& name);

  // Registers an external object under a resource name. The unique_ptr form
  // takes a direct object and registers it in the object table first (which
  // stays even if the name then proves a duplicate); the borrowed form takes
  // an object already registered in this document's table (a direct one
  // raises EPdfInvalidOperation "RegisterXObject --object not registered.").
  TPdfXObject& RegisterXObject(std::unique_ptr<TPdfXObject> obj, const std::string& name);
  void RegisterXObject(TPdfXObject* obj, const std::string& name);
  // Takes an image made by an image creator, registers it and names it.
  // On failure the image is dropped and the document is unchanged.
  TPdfImage& AddImage(const std::string& name, std::unique_ptr<TPdfImage> image);
  // The registered external object whose "Name" equals the name, or null.
  TPdfXObject* LookupXObject(const std::string& name) const;

  // Writes the whole file from position 0; offsets come from the stream.
  void SaveToStream(TStream& stream);
  // Writes the same bytes as SaveToStream (and refuses the same way, the
  // document then staying open), but for a file of a megabyte or more frees
  // each object as soon as it is written, so that the document's memory goes
  // while the file grows. The document is closed when the call ends, whether
  // the write succeeded or not.
  void SaveToStreamAndClose(TStream& stream);

  bool HasDocument() const { return hasDocument_; }
  // The object table of the open document (null without one).
  TPdfXref* Xref() const { return xref_.get(); }
  TPdfDictionary* CurrentPages() const { return currentPages_; }
  TPdfOutlineRoot* OutlineRoot() const { return outlineRoot_; }
  TPdfTrailer* Trailer() const { return trailer_.get(); }
  int32_t FontCount() const { return static_cast<int32_t>(fonts_.size()); }

  uint16_t DefaultPageWidth() const { return defaultPageWidth_; }
  void SetDefaultPageWidth(uint16_t value) { defaultPageWidth_ = value; }
  uint16_t DefaultPageHeight() const { return defaultPageHeight_; }
  void SetDefaultPageHeight(uint16_t value) { defaultPageHeight_ = value; }
  TPdfCompressionMethod CompressionMethod() const { return compressionMethod_; }
  void SetCompressionMethod(TPdfCompressionMethod method) { compressionMethod_ = method; }
  // Read when a document starts: create an outline root.
  bool UseOutlines() const { return useOutlines_; }
  void SetUseOutlines(bool value) { useOutlines_ = value; }

  // The document keeps the wrapper (catalog, information, outline entries)
  // until it is closed; returns it.
  template <class W>
  W& AddOwnedWrapper(std::unique_ptr<W> wrapper) {
    W& ref = *wrapper;
    ownedWrappers_.push_back(std::move(wrapper));
    return ref;
  }

 private:
  // The refusals both RegisterXObject forms share.
  void CheckXObjectRequest(const TPdfXObject* obj) const;
  // The refusals of both saves: no document, no page.
  void CheckSave() const;
  // The file; if asked, and for a file of a megabyte or more, each object is
  // destroyed right after its write.
  void WriteFile(TStream& stream, bool releaseWritten);

  TPdfCatalog* root_ = nullptr;
  TPdfDictionary* currentPages_ = nullptr;
  std::unique_ptr<TPdfCanvas> canvas_;
  std::unique_ptr<TPdfHeader> header_;
  std::unique_ptr<TPdfTrailer> trailer_;
  std::unique_ptr<TPdfXref> xref_;
  TPdfInfo* info_ = nullptr;
  bool hasDocument_ = false;
  std::vector<std::unique_ptr<TPdfFont>> fonts_;
  std::vector<std::unique_ptr<TPdfDictionaryWrapper>> ownedWrappers_;
  TPdfOutlineRoot* outlineRoot_ = nullptr;
  std::unique_ptr<TPdfArray> xObjects_;
  uint16_t defaultPageWidth_ = 596;
  uint16_t defaultPageHeight_ = 842;
  TPdfCompressionMethod compressionMethod_ = cmNone;
  bool useOutlines_ = false;
};

}  // namespace kestravo::pdf
