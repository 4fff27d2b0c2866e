#pragma once
// PDF values and the bytes they write, the abstract object table and the two
// exceptions of the PDF writer. The text of numbers is in PdfNumbers.h, that
// of strings and names in PdfText.h, the keeping of freed values in
// PdfBlockPool.h.
//
// Ownership. A container (array, dictionary) owns every direct value put into
// it: such values are handed over as std::unique_ptr. An indirect value (one
// registered in an object table, which owns it) is handed to a container by
// reference; the container then stores a new TPdfVirtualObject carrying its
// number and never owns the value itself. Register an object before adding it
// anywhere.

#include "toolkit/DateTime.h"
#include "toolkit/Exception.h"
#include "toolkit/Stream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace kestravo::pdf {

using toolkit::TDateTime;
using toolkit::TStream;

class EPdfInvalidValue : public toolkit::Exception {
 public:
  using Exception::Exception;
};

class EPdfInvalidOperation : public toolkit::Exception {
 public:
  using Exception::Exception;
};

enum TPdfObjectKind : uint8_t { okDirect, okIndirect, okVirtual };

class TPdfObject {
 public:
  TPdfObject() = default;
  virtual ~TPdfObject() = default;
  TPdfObject(const TPdfObject&) = delete;
  // A document makes and frees values by the hundred per page: freed small
  // ones are kept (per thread, a few thousand of each size at most) for the
  // next instead of going back to the general allocator each time.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size) noexcept;
  TPdfObject& operator=(const TPdfObject&) = delete;

  TPdfObjectKind ObjectKind() const { return objectKind_; }
  int32_t ObjectNumber() const { return objectNumber_; }
  int32_t GenerationNumber() const { return generationNumber_; }

  // As part of another value: the reference form "N G R" for an indirect
  // object or a reference, the value's own syntax otherwise.
  void WriteTo(TStream& stream);
  // The value's own syntax; nothing in the base class.
  virtual void WriteValue(TStream& stream);
  // "N G obj\r\n", the value, "\r\nendobj\r\n". Only for indirect objects:
  // otherwise EPdfInvalidOperation "internal error wrong object type".
  void WriteIndirectTo(TStream& stream);
  // A number above 0 makes the object indirect, any other leaves it direct.
  void AssignNumber(int32_t number);

  // Counts the changes that can alter what a lookup in this value finds: a
  // dictionary's elements added, replaced or removed, a name's value set.
  // A lookup that went through values whose counts have not moved since
  // still finds the same (the font resources of a page are looked up so).
  uint32_t Revision() const { return revision_; }

 protected:
  TPdfObject(TPdfObjectKind kind, int32_t number) : objectKind_(kind), objectNumber_(number) {}
  void Revise() { ++revision_; }

 private:
  TPdfObjectKind objectKind_ = okDirect;
  int32_t objectNumber_ = -1;
  int32_t generationNumber_ = 0;
  // In room the members above leave free: no value grows for it.
  uint32_t revision_ = 0;
};

// A stand-alone reference to the indirect object of that number. Only
// CreateVirtual makes one.
class TPdfVirtualObject : public TPdfObject {
 public:
  static std::unique_ptr<TPdfVirtualObject> CreateVirtual(int32_t number);

 private:
  explicit TPdfVirtualObject(int32_t number) : TPdfObject(okVirtual, number) {}
};

class TPdfBoolean : public TPdfObject {
 public:
  explicit TPdfBoolean(bool value = false) : value_(value) {}
  bool Value() const { return value_; }
  void SetValue(bool value) { value_ = value; }
  void WriteValue(TStream& stream) override;

 private:
  bool value_;
};

class TPdfNull : public TPdfObject {
 public:
  void WriteValue(TStream& stream) override;
};

class TPdfNumber : public TPdfObject {
 public:
  explicit TPdfNumber(int32_t value = 0) : value_(value) {}
  int32_t Value() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  void WriteValue(TStream& stream) override;

 private:
  int32_t value_;
};

class TPdfReal : public TPdfObject {
 public:
  explicit TPdfReal(double value = 0) : value_(value) {}
  double Value() const { return value_; }
  void SetValue(double value) { value_ = value; }
  // At most 15 significant digits, fixed notation, a period as separator.
  void WriteValue(TStream& stream) override;

 private:
  double value_;
};

// A text string (bytes of the ANSI code page).
class TPdfText : public TPdfObject {
 public:
  explicit TPdfText(std::string value = {}) : value_(std::move(value)) {}
  const std::string& Value() const { return value_; }
  void SetValue(std::string value) { value_ = std::move(value); }
  void WriteValue(TStream& stream) override;

 private:
  std::string value_;
};

// A name; the value is stored without the slash and unescaped. PDF has no
// way to write the byte 0 in a name: such a value raises EPdfInvalidValue
// "TPdfName --a name cannot hold a null byte." (also for dictionary keys).
class TPdfName : public TPdfObject {
 public:
  explicit TPdfName(std::string value = {});
  const std::string& Value() const { return value_; }
  void SetValue(std::string value);
  void WriteValue(TStream& stream) override;

 private:
  std::string value_;
};

class TPdfObjectMgr;

class TPdfArray : public TPdfObject {
 public:
  // The manager resolves references; it is borrowed and may be null.
  explicit TPdfArray(TPdfObjectMgr* manager = nullptr) : manager_(manager) {}
  static std::unique_ptr<TPdfArray> CreateNumberArray(TPdfObjectMgr* manager, std::span<const int32_t> values);
  // The same for values of static storage, which the array keeps as they are
  // until an element is first asked for (a font's width list, which is
  // almost never read, costs no number then).
  static std::unique_ptr<TPdfArray> CreateStaticNumberArray(TPdfObjectMgr* manager,
                                                            std::span<const int32_t> staticValues);

  // Takes a direct value (or a reference) into the array and returns it.
  // An empty pointer or an indirect object in a unique_ptr raises
  // EPdfInvalidValue "internal error. wrong object.".
  template <class T>
  T* AddElement(std::unique_ptr<T> value) {
    T* raw = value.get();
    AddOwned(std::unique_ptr<TPdfObject>(std::move(value)));
    return raw;
  }
  // Borrowed form. An indirect object (or a reference) appends a new
  // reference to it, so adding it twice gives two references. A direct value
  // that is already an element changes nothing; any other direct value raises
  // EPdfInvalidValue "internal error. wrong object." (the array cannot own it).
  void AddElement(const TPdfObject& value);

  // The element at the 0-based index, a reference resolved through the
  // manager (null without one).
  TPdfObject* GetElement(int32_t index) const;
  // The element as stored (references unresolved).
  TPdfObject* ItemAt(int32_t index) const {
    Materialize();
    return elements_[static_cast<size_t>(index)].get();
  }
  int32_t ElementCount() const {
    return static_cast<int32_t>(pendingNumbers_.empty() ? elements_.size() : pendingNumbers_.size());
  }
  TPdfName* FindNameElement(std::string_view value) const;
  bool RemoveNameElement(std::string_view value);
  TPdfObjectMgr* Manager() const { return manager_; }

  void WriteValue(TStream& stream) override;

 private:
  void AddOwned(std::unique_ptr<TPdfObject> value);
  int32_t FindNameIndex(std::string_view value) const;
  // Makes the numbers of static values still kept as they are.
  void Materialize() const {
    if (!pendingNumbers_.empty()) MaterializeNumbers();
  }
  void MaterializeNumbers() const;

  mutable std::vector<std::unique_ptr<TPdfObject>> elements_;
  // Static values not yet made numbers (elements_ is empty while there are).
  mutable std::span<const int32_t> pendingNumbers_;
  TPdfObjectMgr* manager_;
};

// One key and its value; an internal element is kept in memory, never written.
class TPdfDictionaryElement {
 public:
  TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal);
  // Kept when freed, as the values are.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size) noexcept;
  // Read only: a key renamed in place would change what lookups find
  // without its dictionary knowing.
  const TPdfName& Key() const { return key_; }
  TPdfObject* Value() const { return value_.get(); }
  bool IsInternal() const { return isInternal_; }

 private:
  friend class TPdfDictionary;  // writes the key
  // Held in the element itself: one allocation less per key.
  TPdfName key_;
  std::unique_ptr<TPdfObject> value_;
  bool isInternal_;
};

// Elements are written in insertion order; setting an existing key replaces
// it and moves it to the end.
class TPdfDictionary : public TPdfObject {
 public:
  explicit TPdfDictionary(TPdfObjectMgr* manager = nullptr) : manager_(manager) {}

  // Direct value (or reference), owned by the dictionary; returns it. The old
  // element of that key is removed first; an empty pointer then raises
  // EPdfInvalidValue "internal error. wrong object.", as does an indirect
  // object in a unique_ptr.
  template <class T>
  T* AddElement(const std::string& key, std::unique_ptr<T> value) {
    T* raw = value.get();
    AddOwned(key, std::unique_ptr<TPdfObject>(std::move(value)), false);
    return raw;
  }
  // Indirect object (or reference): a new reference to it is stored. A direct
  // value raises EPdfInvalidValue "internal error. wrong object." and changes
  // nothing (the dictionary cannot own a borrowed value).
  void AddElement(const std::string& key, const TPdfObject& indirect);
  template <class T>
  T* AddInternalElement(const std::string& key, std::unique_ptr<T> value) {
    T* raw = value.get();
    AddOwned(key, std::unique_ptr<TPdfObject>(std::move(value)), true);
    return raw;
  }
  void AddInternalElement(const std::string& key, const TPdfObject& indirect);
  void RemoveElement(std::string_view key);

  // The value of the first element with the key, internal ones included;
  // references resolved through the manager (null without one); null when the
  // key is absent.
  TPdfObject* GetValue(std::string_view key) const;
  // GetValue of that type; null when absent or of another type.
  template <class T>
  T* GetValueAs(std::string_view key) const {
    TPdfObject* value = GetValue(key);
    if (value == nullptr) return nullptr;
    // The exact class is the usual case and needs no walk through the bases.
    if (typeid(*value) == typeid(T)) return static_cast<T*>(value);
    return dynamic_cast<T*>(value);
  }
  TPdfNumber* GetNumber(std::string_view key) const;
  TPdfReal* GetReal(std::string_view key) const;
  TPdfName* GetName(std::string_view key) const;
  TPdfDictionary* GetDictionary(std::string_view key) const;
  TPdfArray* GetArray(std::string_view key) const;

  TPdfDictionaryElement& GetElement(int32_t index) const { return *elements_[static_cast<size_t>(index)]; }
  int32_t ElementCount() const { return static_cast<int32_t>(elements_.size()); }
  TPdfObjectMgr* Manager() const { return manager_; }

  void WriteValue(TStream& stream) override;

 private:
  void AddOwned(const std::string& key, std::unique_ptr<TPdfObject> value, bool isInternal);
  void AddReference(const std::string& key, const TPdfObject& indirect, bool isInternal);
  TPdfDictionaryElement* FindElement(std::string_view key) const;

  std::vector<std::unique_ptr<TPdfDictionaryElement>> elements_;
  TPdfObjectMgr* manager_;
};

// A dictionary ("Length" 0 and an empty "Filter" array on creation) and its
// data, written uncompressed.
class TPdfStream : public TPdfObject {
 public:
  explicit TPdfStream(TPdfObjectMgr* manager = nullptr);
  TPdfDictionary& Dictionary() const { return dictionary_; }
  toolkit::TMemoryStream& Data() const { return data_; }
  // Sets "Length" to the data size and drops a "FlateDecode" filter entry.
  void WriteValue(TStream& stream) override;

 private:
  // Parts of the stream object itself (a page has one): two allocations less.
  mutable TPdfDictionary dictionary_;
  mutable toolkit::TMemoryStream data_;
};

// Bytes written verbatim.
class TPdfBinary : public TPdfObject {
 public:
  TPdfBinary() : data_(std::make_unique<toolkit::TMemoryStream>()) {}
  toolkit::TMemoryStream& Data() const { return *data_; }
  void WriteValue(TStream& stream) override;

 private:
  std::unique_ptr<toolkit::TMemoryStream> data_;
};

// An external object (the images); registered in a document by name.
class TPdfXObject : public TPdfStream {
 public:
  using TPdfStream::TPdfStream;
};

class TPdfImage : public TPdfXObject {
 public:
  using TPdfXObject::TPdfXObject;
};

// The object table: numbers and owns the indirect objects.
class TPdfObjectMgr {
 public:
  virtual ~TPdfObjectMgr() = default;

  // Takes a direct object, makes it indirect under the next number and keeps
  // it; returns it. An empty pointer or an object that is not direct raises
  // EPdfInvalidOperation "AddObject --wrong object type." (and is dropped).
  template <class T>
  T& AddObject(std::unique_ptr<T> obj) {
    T* raw = obj.get();
    DoAddObject(std::unique_ptr<TPdfObject>(std::move(obj)));
    return *raw;
  }
  // The registered object of that number, or null.
  virtual TPdfObject* ObjectByNumber(int32_t number) const = 0;

 protected:
  virtual void DoAddObject(std::unique_ptr<TPdfObject> obj) = 0;
};

struct TPdfRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
};

void WriteRaw(TStream& stream, std::string_view text);
std::string DictionaryTypeName(const TPdfDictionary& dict);
std::string PdfDateString(TDateTime dateTime);
TPdfRect MakePdfRect(float left, float top, float right, float bottom);

}  // namespace kestravo::pdf
