#include "pdf/PdfTypes.h"

#include "pdf/PdfBlockPool.h"
#include "pdf/PdfNumbers.h"
#include "pdf/PdfText.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace kestravo::pdf {

namespace {

const char* const kWrongObject = "internal error. wrong object.";

// Most dictionaries and arrays hold a few elements: room for four at the
// first one spares the vector its first rounds of growing.
template <class Vector>
void ReserveFew(Vector& elements) {
  if (elements.capacity() == 0) elements.reserve(4);
}

// "N G" and the suffix, built on the stack: references and object headers
// are the most frequent writes of a file.
void WriteNumbered(TStream& stream, int32_t number, int32_t generation, std::string_view suffix) {
  char buffer[48];
  char* p = std::to_chars(buffer, buffer + 12, number).ptr;
  *p++ = ' ';
  p = std::to_chars(p, p + 12, generation).ptr;
  std::memcpy(p, suffix.data(), suffix.size());
  p += suffix.size();
  stream.WriteBuffer(buffer, p - buffer);
}

void WriteReference(TStream& stream, const TPdfObject& obj) {
  WriteNumbered(stream, obj.ObjectNumber(), obj.GenerationNumber(), " R");
}

// The object a stored element stands for: references resolved through the
// manager, none without one.
TPdfObject* Resolve(TPdfObject* stored, TPdfObjectMgr* manager) {
  if (stored == nullptr || stored->ObjectKind() != okVirtual) return stored;
  return manager != nullptr ? manager->ObjectByNumber(stored->ObjectNumber()) : nullptr;
}

}  // namespace

// --- TPdfObject ---

void TPdfObject::WriteTo(TStream& stream) {
  if (objectKind_ == okIndirect || objectKind_ == okVirtual)
    WriteReference(stream, *this);
  else
    WriteValue(stream);
}

void TPdfObject::WriteValue(TStream&) {}

void TPdfObject::WriteIndirectTo(TStream& stream) {
  if (objectKind_ != okIndirect) throw EPdfInvalidOperation("internal error wrong object type");
  WriteNumbered(stream, objectNumber_, generationNumber_, " obj\r\n");
  WriteValue(stream);
  WriteRaw(stream, "\r\nendobj\r\n");
}

void TPdfObject::AssignNumber(int32_t number) {
  objectNumber_ = number;
  objectKind_ = number > 0 ? okIndirect : okDirect;
}

std::unique_ptr<TPdfVirtualObject> TPdfVirtualObject::CreateVirtual(int32_t number) {
  return std::unique_ptr<TPdfVirtualObject>(new TPdfVirtualObject(number));
}

// --- scalar values ---

void TPdfBoolean::WriteValue(TStream& stream) { WriteRaw(stream, value_ ? "true" : "false"); }

void TPdfNull::WriteValue(TStream& stream) { WriteRaw(stream, "null"); }

// The revision takes room the other members leave free.
static_assert(sizeof(void*) != 8 || sizeof(TPdfObject) == 24);

void* TPdfObject::operator new(size_t size) { return TakeBlock(size); }
void TPdfObject::operator delete(void* memory, size_t size) noexcept { GiveBlock(memory, size); }
void* TPdfDictionaryElement::operator new(size_t size) { return TakeBlock(size); }
void TPdfDictionaryElement::operator delete(void* memory, size_t size) noexcept { GiveBlock(memory, size); }

void TPdfNumber::WriteValue(TStream& stream) {
  char buffer[12];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value_).ptr;
  stream.WriteBuffer(buffer, end - buffer);
}

void TPdfReal::WriteValue(TStream& stream) { WriteRaw(stream, FormatGeneral(value_)); }

// Piece by piece: GCC 12 reports a false overlap inside std::string's "(" + text.
void TPdfText::WriteValue(TStream& stream) {
  if (ContainsMultiByte(value_)) {
    WriteRaw(stream, "<");
    WriteRaw(stream, UnicodeHeader());
    WriteRaw(stream, TextToUnicodeHex(value_));
    WriteRaw(stream, ">");
  } else {
    WriteRaw(stream, "(");
    WriteRaw(stream, EscapeText(value_));
    WriteRaw(stream, ")");
  }
}

TPdfName::TPdfName(std::string value) : value_(std::move(value)) { CheckNameValue(value_); }

void TPdfName::SetValue(std::string value) {
  CheckNameValue(value);
  value_ = std::move(value);
  Revise();
}

void TPdfName::WriteValue(TStream& stream) {
  // Most names need no escape: the slash and the value go out as they are,
  // in one write when short.
  if (IsPlainName(value_)) {
    char buffer[64];
    if (value_.size() < sizeof buffer) {
      buffer[0] = '/';
      std::memcpy(buffer + 1, value_.data(), value_.size());
      WriteRaw(stream, std::string_view(buffer, value_.size() + 1));
      return;
    }
    WriteRaw(stream, "/");
    WriteRaw(stream, value_);
    return;
  }
  std::string text;
  AppendName(text, value_);
  WriteRaw(stream, text);
}

// --- TPdfArray ---

std::unique_ptr<TPdfArray> TPdfArray::CreateNumberArray(TPdfObjectMgr* manager, std::span<const int32_t> values) {
  auto array = std::make_unique<TPdfArray>(manager);
  array->elements_.reserve(values.size());
  for (int32_t value : values) array->elements_.push_back(std::make_unique<TPdfNumber>(value));
  return array;
}

std::unique_ptr<TPdfArray> TPdfArray::CreateStaticNumberArray(TPdfObjectMgr* manager,
                                                              std::span<const int32_t> staticValues) {
  auto array = std::make_unique<TPdfArray>(manager);
  array->pendingNumbers_ = staticValues;
  return array;
}

void TPdfArray::MaterializeNumbers() const {
  // Made aside, so that a failure leaves the values pending.
  std::vector<std::unique_ptr<TPdfObject>> numbers;
  numbers.reserve(pendingNumbers_.size());
  for (int32_t value : pendingNumbers_) numbers.push_back(std::make_unique<TPdfNumber>(value));
  elements_ = std::move(numbers);
  pendingNumbers_ = {};
}

void TPdfArray::AddOwned(std::unique_ptr<TPdfObject> value) {
  // A value owned by the caller cannot already be an element; an indirect
  // one belongs to an object table and must be added by reference.
  if (!value || value->ObjectKind() == okIndirect) throw EPdfInvalidValue(kWrongObject);
  Materialize();
  ReserveFew(elements_);
  elements_.push_back(std::move(value));
}

void TPdfArray::AddElement(const TPdfObject& value) {
  Materialize();
  if (value.ObjectKind() != okDirect) {
    ReserveFew(elements_);
    elements_.push_back(TPdfVirtualObject::CreateVirtual(value.ObjectNumber()));
    return;
  }
  // Only a direct value can be an element itself, so only it needs the scan.
  for (const auto& element : elements_)
    if (element.get() == &value) return;
  throw EPdfInvalidValue(kWrongObject);
}

TPdfObject* TPdfArray::GetElement(int32_t index) const {
  Materialize();
  return Resolve(elements_[static_cast<size_t>(index)].get(), manager_);
}

int32_t TPdfArray::FindNameIndex(std::string_view value) const {
  Materialize();
  for (size_t i = 0; i < elements_.size(); ++i) {
    auto* name = dynamic_cast<TPdfName*>(Resolve(elements_[i].get(), manager_));
    if (name != nullptr && name->Value() == value) return static_cast<int32_t>(i);
  }
  return -1;
}

TPdfName* TPdfArray::FindNameElement(std::string_view value) const {
  const int32_t index = FindNameIndex(value);
  return index < 0 ? nullptr : static_cast<TPdfName*>(GetElement(index));
}

bool TPdfArray::RemoveNameElement(std::string_view value) {
  const int32_t index = FindNameIndex(value);
  if (index < 0) return false;
  elements_.erase(elements_.begin() + index);
  return true;
}

void TPdfArray::WriteValue(TStream& stream) {
  // Numbers and references, with the blanks and brackets around them, are
  // gathered into one write; other elements write themselves.
  Materialize();
  char buffer[256];
  char* p = buffer;
  const auto flush = [&] {
    WriteRaw(stream, std::string_view(buffer, static_cast<size_t>(p - buffer)));
    p = buffer;
  };
  *p++ = '[';
  for (const auto& element : elements_) {
    if (p - buffer > static_cast<std::ptrdiff_t>(sizeof buffer) - 32) flush();
    const TPdfObject& e = *element;
    if (e.ObjectKind() == okIndirect || e.ObjectKind() == okVirtual) {
      p = std::to_chars(p, p + 12, e.ObjectNumber()).ptr;
      *p++ = ' ';
      p = std::to_chars(p, p + 12, e.GenerationNumber()).ptr;
      std::memcpy(p, " R ", 3);
      p += 3;
    } else if (typeid(e) == typeid(TPdfNumber)) {
      p = std::to_chars(p, p + 12, static_cast<const TPdfNumber&>(e).Value()).ptr;
      *p++ = ' ';
    } else {
      flush();
      element->WriteTo(stream);
      *p++ = ' ';
    }
  }
  *p++ = ']';
  flush();
}

// --- TPdfDictionary ---

TPdfDictionaryElement::TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal)
    : key_(std::move(key)), value_(std::move(value)), isInternal_(isInternal) {}

TPdfDictionaryElement* TPdfDictionary::FindElement(std::string_view key) const {
  for (const auto& element : elements_)
    if (element->Key().Value() == key) return element.get();
  return nullptr;
}

void TPdfDictionary::AddOwned(const std::string& key, std::unique_ptr<TPdfObject> value, bool isInternal) {
  CheckNameValue(key);
  std::string ownKey = key;  // the caller's key may be the one about to be removed
  RemoveElement(ownKey);
  if (!value || value->ObjectKind() == okIndirect) throw EPdfInvalidValue(kWrongObject);
  ReserveFew(elements_);
  elements_.push_back(std::make_unique<TPdfDictionaryElement>(std::move(ownKey), std::move(value), isInternal));
  Revise();
}

void TPdfDictionary::AddReference(const std::string& key, const TPdfObject& indirect, bool isInternal) {
  // Checked before anything is removed: the borrowed value might be the very
  // value stored under the key.
  if (indirect.ObjectKind() == okDirect) throw EPdfInvalidValue(kWrongObject);
  CheckNameValue(key);
  auto ref = TPdfVirtualObject::CreateVirtual(indirect.ObjectNumber());
  std::string ownKey = key;
  RemoveElement(ownKey);
  ReserveFew(elements_);
  elements_.push_back(std::make_unique<TPdfDictionaryElement>(std::move(ownKey), std::move(ref), isInternal));
  Revise();
}

void TPdfDictionary::AddElement(const std::string& key, const TPdfObject& indirect) {
  AddReference(key, indirect, false);
}

void TPdfDictionary::AddInternalElement(const std::string& key, const TPdfObject& indirect) {
  AddReference(key, indirect, true);
}

void TPdfDictionary::RemoveElement(std::string_view key) {
  for (auto it = elements_.begin(); it != elements_.end(); ++it) {
    if ((*it)->Key().Value() == key) {
      elements_.erase(it);
      Revise();
      return;
    }
  }
}

TPdfObject* TPdfDictionary::GetValue(std::string_view key) const {
  const TPdfDictionaryElement* element = FindElement(key);
  return element == nullptr ? nullptr : Resolve(element->Value(), manager_);
}

TPdfNumber* TPdfDictionary::GetNumber(std::string_view key) const { return GetValueAs<TPdfNumber>(key); }
TPdfReal* TPdfDictionary::GetReal(std::string_view key) const { return GetValueAs<TPdfReal>(key); }
TPdfName* TPdfDictionary::GetName(std::string_view key) const { return GetValueAs<TPdfName>(key); }
TPdfDictionary* TPdfDictionary::GetDictionary(std::string_view key) const { return GetValueAs<TPdfDictionary>(key); }
TPdfArray* TPdfDictionary::GetArray(std::string_view key) const { return GetValueAs<TPdfArray>(key); }

void TPdfDictionary::WriteValue(TStream& stream) {
  // The bytes between two values (the line end, the key, the blank) are
  // gathered into one write when the key is a short plain name.
  char buffer[80];
  size_t length = 0;
  const auto add = [&](std::string_view text) {
    std::memcpy(buffer + length, text.data(), text.size());
    length += text.size();
  };
  const auto flush = [&] {
    WriteRaw(stream, std::string_view(buffer, length));
    length = 0;
  };
  add("<<\r\n");
  for (const auto& element : elements_) {
    if (element->IsInternal()) continue;
    TPdfName& key = element->key_;
    if (key.ObjectKind() == okDirect && key.Value().size() <= 64 && IsPlainName(key.Value())) {
      add("/");
      add(key.Value());
      add(" ");
      flush();
    } else {
      flush();
      key.WriteTo(stream);
      WriteRaw(stream, " ");
    }
    element->Value()->WriteTo(stream);
    add("\r\n");
  }
  add(">>");
  flush();
}

// --- TPdfStream, TPdfBinary ---

TPdfStream::TPdfStream(TPdfObjectMgr* manager) : dictionary_(manager) {
  dictionary_.AddElement("Length", std::make_unique<TPdfNumber>(0));
  dictionary_.AddElement("Filter", std::make_unique<TPdfArray>(manager));
}

void TPdfStream::WriteValue(TStream& stream) {
  TPdfNumber* length = dictionary_.GetNumber("Length");
  // Streams are never compressed, so a compression filter would lie.
  if (TPdfArray* filter = dictionary_.GetArray("Filter")) filter->RemoveNameElement("FlateDecode");
  const std::string_view bytes = data_.Bytes();
  if (length != nullptr) length->SetValue(static_cast<int32_t>(bytes.size()));
  dictionary_.WriteTo(stream);
  WriteRaw(stream, "\r\nstream\r\n");
  WriteRaw(stream, bytes);
  WriteRaw(stream, "\nendstream");
}

void TPdfBinary::WriteValue(TStream& stream) { WriteRaw(stream, data_->Bytes()); }

// --- functions ---

void WriteRaw(TStream& stream, std::string_view text) {
  if (!text.empty()) stream.WriteString(text);
}

std::string DictionaryTypeName(const TPdfDictionary& dict) {
  const TPdfName* type = dict.GetName("Type");
  return type == nullptr ? std::string() : type->Value();
}

std::string PdfDateString(TDateTime dateTime) {
  const toolkit::TDateTimeParts parts = toolkit::DecodeDateTime(dateTime);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "D:%04u%02u%02u%02u%02u%02u", unsigned{parts.Year}, unsigned{parts.Month},
                unsigned{parts.Day}, unsigned{parts.Hour}, unsigned{parts.Minute}, unsigned{parts.Second});
  return buffer;
}

TPdfRect MakePdfRect(float left, float top, float right, float bottom) { return TPdfRect{left, top, right, bottom}; }

}  // namespace kestravo::pdf
