#pragma once
// The outline (bookmark) tree of a document: linked wrappers whose counts and
// links are written into their dictionaries just before the file is saved.

#include "pdf/PdfDoc.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestravo::pdf {

// Base of an object a caller attaches to an outline entry; the entry owns it.
class TPdfOutlineCompanion {
 public:
  virtual ~TPdfOutlineCompanion() = default;
};

// Entries and the root belong to the document's wrapper list; their
// dictionaries belong to the object table. The links do not own.
class TPdfOutlineEntry : public TPdfDictionaryWrapper {
 public:
  // A new, unlinked entry below the parent, kept by the parent's document.
  // Raises Exception "CreateEntry --invalid parent." without a parent.
  static TPdfOutlineEntry& CreateEntry(TPdfOutlineEntry* parent);

  // A new entry linked as the parent's last child, with its title; the
  // counts of the parent and of every open ancestor above it grow by one.
  TPdfOutlineEntry& AddChild(const std::string& title);

  // Writes Count, Title, Dest and the links into the dictionary and saves
  // the entries below and after it.
  virtual void Save();

  TPdfOutlineEntry* Parent() const { return parent_; }
  TPdfOutlineEntry* Next() const { return next_; }
  TPdfOutlineEntry* Prev() const { return prev_; }
  TPdfOutlineEntry* First() const { return first_; }
  TPdfOutlineEntry* Last() const { return last_; }
  void SetNext(TPdfOutlineEntry* entry) { next_ = entry; }
  void SetPrev(TPdfOutlineEntry* entry) { prev_ = entry; }
  void SetFirst(TPdfOutlineEntry* entry) { first_ = entry; }
  void SetLast(TPdfOutlineEntry* entry) { last_ = entry; }
  // The destination page (an indirect page dictionary), shown whole; none
  // by default.
  TPdfDictionary* Dest() const { return dest_; }
  void SetDest(TPdfDictionary* page) { dest_ = page; }
  TPdfDoc* Doc() const { return doc_; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  bool Opened() const { return opened_; }
  void SetOpened(bool opened) { opened_ = opened; }
  // Visible descendants; written negated for a closed entry.
  int32_t Count() const { return count_; }
  void SetCount(int32_t count) { count_ = count; }
  TPdfOutlineCompanion* Companion() const { return companion_.get(); }
  void SetCompanion(std::unique_ptr<TPdfOutlineCompanion> companion) { companion_ = std::move(companion); }

 protected:
  TPdfOutlineEntry(TPdfOutlineEntry* parent, TPdfDoc* doc, bool opened);
  // Registers a new dictionary for this entry in the document's table.
  void CreateDictionary();
  int32_t WrittenCount() const { return opened_ ? count_ : -count_; }

 private:
  void SaveOwn();

  TPdfOutlineEntry* parent_ = nullptr;
  TPdfOutlineEntry* next_ = nullptr;
  TPdfOutlineEntry* prev_ = nullptr;
  TPdfOutlineEntry* first_ = nullptr;
  TPdfOutlineEntry* last_ = nullptr;
  TPdfDictionary* dest_ = nullptr;
  TPdfDoc* doc_ = nullptr;
  std::string title_;
  bool opened_ = false;
  int32_t count_ = 0;
  std::unique_ptr<TPdfOutlineCompanion> companion_;
};

class TPdfOutlineRoot : public TPdfOutlineEntry {
 public:
  // The root of type "Outlines", opened, kept by the document.
  static TPdfOutlineRoot& CreateRoot(TPdfDoc& doc);
  // Count, First and Last, then the whole tree.
  void Save() override;

 private:
  explicit TPdfOutlineRoot(TPdfDoc* doc);
};

}  // namespace kestravo::pdf
