/*
 * Keeps the bookmark tree as plain pointers between wrappers and turns it into dictionary entries
 * on Save. AddChild links entries and maintains the counts in memory; nothing of that reaches the
 * dictionaries until the root's Save walks the tree, so it has to run after the last change.
 */
#include "pdf/PdfOutlines.h"

namespace kestravo::pdf {

TPdfOutlineEntry::TPdfOutlineEntry(TPdfOutlineEntry* parent, TPdfDoc* doc, bool opened)
    : parent_(parent), doc_(doc), opened_(opened) {}

void TPdfOutlineEntry::CreateDictionary() {
  TPdfXref* xref = doc_->Xref();
  SetDictionary(&xref->AddObject(std::make_unique<TPdfDictionary>(xref)));
}

TPdfOutlineEntry& TPdfOutlineEntry::CreateEntry(TPdfOutlineEntry* parent) {
  if (parent == nullptr) throw toolkit::Exception("CreateEntry --invalid parent.");
  TPdfDoc* doc = parent->Doc();
  // The document owns the entry before its dictionary is made, so an exception further on does not
  // leak it.
  auto& entry = doc->AddOwnedWrapper(std::unique_ptr<TPdfOutlineEntry>(new TPdfOutlineEntry(parent, doc, false)));
  entry.CreateDictionary();
  // Readers require the link up to the parent.
  entry.Dictionary()->AddElement("Parent", *parent->Dictionary());
  return entry;
}

TPdfOutlineEntry& TPdfOutlineEntry::AddChild(const std::string& title) {
  TPdfOutlineEntry& child = CreateEntry(this);
  child.SetTitle(title);
  if (last_ != nullptr) {
    last_->next_ = &child;
    child.prev_ = last_;
  } else {
    first_ = &child;
  }
  last_ = &child;
  // The new entry is visible from every ancestor reached through open entries.
  for (TPdfOutlineEntry* entry = this; entry != nullptr; entry = entry->parent_) {
    // Below an open root, a closed entry with two children has count 2 while the root counts only
    // the entry itself. The flag is read at this moment: opening an entry later does not add its
    // children to the counts above.
    ++entry->count_;
    if (!entry->opened_) break;
  }
  return child;
}

void TPdfOutlineEntry::SaveOwn() {
  TPdfDictionary& dict = *Dictionary();
  // A closed entry with three visible descendants writes -3, an open one 3.
  dict.AddElement("Count", std::make_unique<TPdfNumber>(WrittenCount()));
  dict.AddElement("Title", std::make_unique<TPdfText>(title_));
  if (dest_ != nullptr) {
    auto dest = std::make_unique<TPdfArray>(dict.Manager());
    dest->AddElement(*dest_);
    dest->AddElement(std::make_unique<TPdfName>("Fit"));
    dict.AddElement("Dest", std::move(dest));
  }
  if (first_ != nullptr) dict.AddElement("First", *first_->Dictionary());
  if (last_ != nullptr) dict.AddElement("Last", *last_->Dictionary());
  if (prev_ != nullptr) dict.AddElement("Prev", *prev_->Dictionary());
  if (next_ != nullptr) dict.AddElement("Next", *next_->Dictionary());
}

void TPdfOutlineEntry::Save() {
  // Siblings in a loop, children by recursion: the depth of the call chain is
  // the depth of the tree, not the number of entries.
  for (TPdfOutlineEntry* entry = this; entry != nullptr; entry = entry->next_) {
    entry->SaveOwn();
    // Starts at the first child because Save only moves forward: called on a middle sibling, it
    // would leave the earlier ones unwritten.
    if (entry->first_ != nullptr) entry->first_->Save();
  }
}

TPdfOutlineRoot::TPdfOutlineRoot(TPdfDoc* doc) : TPdfOutlineEntry(nullptr, doc, true) {}

TPdfOutlineRoot& TPdfOutlineRoot::CreateRoot(TPdfDoc& doc) {
  auto& root = doc.AddOwnedWrapper(std::unique_ptr<TPdfOutlineRoot>(new TPdfOutlineRoot(&doc)));
  root.CreateDictionary();
  root.Dictionary()->AddElement("Type", std::make_unique<TPdfName>("Outlines"));
  return root;
}

void TPdfOutlineRoot::Save() {
  TPdfDictionary& dict = *Dictionary();
  // Written here instead of through SaveOwn, as the root has no title, destination or siblings.
  dict.AddElement("Count", std::make_unique<TPdfNumber>(WrittenCount()));
  if (First() != nullptr) {
    dict.AddElement("First", *First()->Dictionary());
    First()->Save();
  }
  if (Last() != nullptr) dict.AddElement("Last", *Last()->Dictionary());
}

}  // namespace kestravo::pdf
