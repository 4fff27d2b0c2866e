#include "pdf/PdfTypes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/CodePage.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kestravo::pdf {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
const char* const kWrongObject = "internal error. wrong object.";

// Most dictionaries and arrays hold a few elements: room for four at the
// first one spares the vector its first rounds of growing.
template <class Vector>
void ReserveFew(Vector& elements) {
  if (elements.capacity() == 0) elements.reserve(4);
}

void AppendHexByte(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

constexpr bool IsNameDelimiter(uint8_t byte) {
  switch (byte) {
    case '#': case '%': case '(': case ')': case '/': case '<':
    case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

constexpr auto kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    table[static_cast<size_t>(byte)] = byte < 0x21 || byte > 0x7E || IsNameDelimiter(static_cast<uint8_t>(byte));
  return table;
}();

bool NeedsEscape(uint8_t byte) { return kNeedsEscape[byte]; }

bool IsPlainName(std::string_view value) {
  for (const char c : value)
    if (NeedsEscape(static_cast<uint8_t>(c))) return false;
  return true;
}

void AppendEscapedName(std::string& out, std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<uint8_t>(c);
    if (NeedsEscape(byte)) {
      out += '#';
      AppendHexByte(out, byte);
    } else {
      out += c;
    }
  }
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

namespace {

// Freed PDF values of a few small sizes are kept per thread for the next ones
// instead of going back to the general allocator each time: a document makes
// and frees them by the hundred per page. Class c holds blocks of 16 c + 8
// bytes (what the general allocator would give the largest size of the class
// anyway), so that any value of the class fits any block. Kept blocks are
// poisoned for the address sanitizer but for their link, so that a use after
// free is still reported.
constexpr size_t kBlockClasses = 8;  // blocks of 24 to 136 bytes
constexpr uint32_t kBlocksKept = 4096;  // per class

constexpr size_t BlockClass(size_t size) { return size <= 24 ? 1 : (size + 7) / 16; }
constexpr size_t BlockSize(size_t blockClass) { return 16 * blockClass + 8; }

struct TFreeBlock {
  TFreeBlock* Next;
};

// Trivially destructible, so that reaching it costs no guard. Index 0 unused.
struct TFreeBlocks {
  TFreeBlock* Head[kBlockClasses + 1];
  uint32_t Count[kBlockClasses + 1];
  uint32_t Pauses;  // TPdfKeptValuesPause objects alive on the thread
  bool Owned;       // the owner below exists for this thread
  bool Gone;        // the thread's kept blocks are gone: everything goes straight back
};
thread_local constinit TFreeBlocks freeBlocks{};

void FreeKeptBlocks(TFreeBlocks& f) {
  for (size_t c = 1; c <= kBlockClasses; ++c) {
    while (TFreeBlock* block = f.Head[c]) {
      ASAN_UNPOISON_MEMORY_REGION(block, BlockSize(c));
      f.Head[c] = block->Next;
      ::operator delete(block);
    }
    f.Count[c] = 0;
  }
}

// Frees a thread's kept blocks when the thread ends (objects of static
// storage are destroyed after those of the thread: their values go straight
// back then).
struct TFreeBlocksOwner {
  ~TFreeBlocksOwner() {
    freeBlocks.Gone = true;
    FreeKeptBlocks(freeBlocks);
  }
};

void* TakeBlock(size_t size) {
  const size_t c = BlockClass(size);
  if (size == 0 || c > kBlockClasses) return ::operator new(size);
  TFreeBlocks& f = freeBlocks;
  TFreeBlock* block = f.Head[c];
  if (block == nullptr) return ::operator new(BlockSize(c));
  ASAN_UNPOISON_MEMORY_REGION(block, BlockSize(c));
  f.Head[c] = block->Next;
  --f.Count[c];
  return block;
}

void GiveBlock(void* memory, size_t size) noexcept {
  if (memory == nullptr) return;
  const size_t c = BlockClass(size);
  TFreeBlocks& f = freeBlocks;
  if (size == 0 || c > kBlockClasses || f.Gone || f.Pauses != 0 || f.Count[c] >= kBlocksKept) {
    ::operator delete(memory);
    return;
  }
  if (!f.Owned) {
    // Registers the owner's destruction at the thread's end.
    thread_local TFreeBlocksOwner owner;
    (void)owner;
    f.Owned = true;
  }
  auto* block = static_cast<TFreeBlock*>(memory);
  block->Next = f.Head[c];
  f.Head[c] = block;
  ++f.Count[c];
  // The link stays readable: the leak checker follows no pointer held in
  // poisoned memory and would take every kept block behind it for a leak.
  ASAN_POISON_MEMORY_REGION(block + 1, BlockSize(c) - sizeof(TFreeBlock));
}

}  // namespace

TPdfKeptValuesPause::TPdfKeptValuesPause() {
  ++freeBlocks.Pauses;
  FreeKeptBlocks(freeBlocks);
}

TPdfKeptValuesPause::~TPdfKeptValuesPause() { --freeBlocks.Pauses; }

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

void CheckNameValue(std::string_view value) {
  // Keys and names are short: a plain scan costs less than a library call.
  bool hasNull = false;
  if (value.size() <= 16) {
    for (const char c : value) hasNull |= c == '\0';
  } else {
    hasNull = value.find('\0') != std::string_view::npos;
  }
  if (hasNull) throw EPdfInvalidValue("TPdfName --a name cannot hold a null byte.");
}

TPdfName::TPdfName(std::string value) : value_(std::move(value)) { CheckNameValue(value_); }

void TPdfName::SetValue(std::string value) {
  CheckNameValue(value);
  value_ = std::move(value);
  TPdfLookupEpoch::Advance();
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

void AppendName(std::string& out, std::string_view value) {
  CheckNameValue(value);
  out += '/';
  AppendEscapedName(out, value);
}

// --- TPdfArray ---

std::unique_ptr<TPdfArray> TPdfArray::CreateNumberArray(TPdfObjectMgr* manager,
                                                        std::span<const int32_t> values) {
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

TPdfDictionaryElement::TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value,
                                             bool isInternal)
    : key_(std::move(key)), value_(std::move(value)), isInternal_(isInternal) {}

TPdfDictionaryElement* TPdfDictionary::FindElement(std::string_view key) const {
  for (const auto& element : elements_)
    if (SameKey(element->Key().Value(), key)) return element.get();
  return nullptr;
}

void TPdfDictionary::AddOwned(const std::string& key, std::unique_ptr<TPdfObject> value, bool isInternal) {
  CheckNameValue(key);
  std::string ownKey = key;  // the caller's key may be the one about to be removed
  RemoveElement(ownKey);
  if (!value || value->ObjectKind() == okIndirect) throw EPdfInvalidValue(kWrongObject);
  ReserveFew(elements_);
  elements_.push_back(std::make_unique<TPdfDictionaryElement>(std::move(ownKey), std::move(value), isInternal));
  TPdfLookupEpoch::Advance();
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
  TPdfLookupEpoch::Advance();
}

void TPdfDictionary::AddElement(const std::string& key, const TPdfObject& indirect) {
  AddReference(key, indirect, false);
}

void TPdfDictionary::AddInternalElement(const std::string& key, const TPdfObject& indirect) {
  AddReference(key, indirect, true);
}

void TPdfDictionary::RemoveElement(std::string_view key) {
  for (auto it = elements_.begin(); it != elements_.end(); ++it) {
    if (SameKey((*it)->Key().Value(), key)) {
      elements_.erase(it);
      TPdfLookupEpoch::Advance();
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
TPdfDictionary* TPdfDictionary::GetDictionary(std::string_view key) const {
  return GetValueAs<TPdfDictionary>(key);
}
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
    const TPdfName& key = element->Key();
    if (key.ObjectKind() == okDirect && key.Value().size() <= 64 && IsPlainName(key.Value())) {
      add("/");
      add(key.Value());
      add(" ");
      flush();
    } else {
      flush();
      element->Key().WriteTo(stream);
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

std::string FormatGeneral(long double x) {
  if (!std::isfinite(x) || x == 0) return "0";
  // Digits and exponent from %Le; the locale's decimal point is skipped, so
  // the result never depends on it.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", x);
  std::string digits;
  bool negative = false;
  int exponent = 0;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p == '-' && digits.empty()) {
      negative = true;
    } else if (*p >= '0' && *p <= '9') {
      digits += *p;
    } else if (*p == 'e' || *p == 'E') {
      exponent = std::atoi(p + 1);
      break;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") return "0";
  // digits = d1 d2 ... dn meaning d1.d2...dn x 10^exponent.
  std::string out;
  if (negative) out += '-';
  const int n = static_cast<int>(digits.size());
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent + 1 >= n) {
    out += digits;
    out.append(static_cast<size_t>(exponent + 1 - n), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(exponent + 1));
    out += '.';
    out.append(digits, static_cast<size_t>(exponent + 1), std::string::npos);
  }
  return out;
}

namespace {

// The text of n / 100 (n being value x 100 + 0.5, truncated).
size_t FormatHundredths(char* buffer, int64_t n);

}  // namespace

size_t FormatRealTo(char* buffer, long double x) {
  const long double scaled = x * 100.0L + 0.5L;
  if (std::isnan(scaled)) {
    buffer[0] = '0';
    return 1;
  }
  constexpr long double kMax = static_cast<long double>(std::numeric_limits<int64_t>::max());
  constexpr long double kMin = static_cast<long double>(std::numeric_limits<int64_t>::min());
  int64_t n;
  if (scaled >= kMax)
    n = std::numeric_limits<int64_t>::max();
  else if (scaled <= kMin)
    n = std::numeric_limits<int64_t>::min();
  else
    n = static_cast<int64_t>(scaled);  // truncates toward zero
  return FormatHundredths(buffer, n);
}

size_t FormatRealTo(char* buffer, float x) {
  // A float has 24 significant bits, 100 needs 7: below 2^40 in magnitude,
  // x * 100 + 0.5 is exact in a double as in extended precision, so both
  // truncate the same exact value. Anything else takes the extended path.
  const double scaled = static_cast<double>(x) * 100.0 + 0.5;
  if (!(scaled > -1099511627776.0 && scaled < 1099511627776.0))
    return FormatRealTo(buffer, static_cast<long double>(x));
  return FormatHundredths(buffer, static_cast<int64_t>(scaled));
}

namespace {

size_t FormatHundredths(char* buffer, int64_t n) {
  // Up to 15 digits, n / 100 is exactly what 15 significant digits of the
  // extended quotient show (its error is some 10^-19 of it): the digits of n
  // with the point before the last two, trailing zeros dropped. Beyond (10^13
  // points and more, never on a page) the general form rounds: it does it.
  constexpr int64_t kExact = 999'999'999'999'999;
  if (n > kExact || n < -kExact) {
    const std::string text = FormatGeneral(static_cast<long double>(n) / 100.0L);
    std::memcpy(buffer, text.data(), text.size());
    return text.size();
  }
  char* p = buffer;
  if (n < 0) *p++ = '-';
  const auto magnitude = static_cast<uint64_t>(n < 0 ? -n : n);
  const uint64_t whole = magnitude / 100;
  // The two digits of every number below 100.
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  const auto putPair = [&](unsigned v) {
    std::memcpy(p, &kPairs[2 * v], 2);
    p += 2;
  };
  if (whole < 10000) {
    // Page coordinates and sizes: at most four digits, written directly.
    const auto w = static_cast<unsigned>(whole);
    if (w >= 100) {
      const unsigned high = w / 100;
      if (high >= 10)
        putPair(high);
      else
        *p++ = static_cast<char>('0' + high);
      putPair(w % 100);
    } else if (w >= 10) {
      putPair(w);
    } else {
      *p++ = static_cast<char>('0' + w);
    }
  } else {
    p = std::to_chars(p, p + 16, whole).ptr;
  }
  const auto cents = static_cast<unsigned>(magnitude % 100);
  if (cents != 0) {
    *p++ = '.';
    *p++ = kPairs[2 * cents];
    if (kPairs[2 * cents + 1] != '0') *p++ = kPairs[2 * cents + 1];
  }
  return static_cast<size_t>(p - buffer);
}

}  // namespace

std::string FormatReal(long double x) {
  char buffer[kRealTextSize];
  return std::string(buffer, FormatRealTo(buffer, x));
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedText(out, text);
  return out;
}

char* WriteEscapedText(char* out, std::string_view text) {
  // The letter after the backslash for the bytes that take one, 0 for the others.
  static constexpr auto kEscapeLetter = [] {
    std::array<char, 256> letters{};
    letters['('] = '(';
    letters[')'] = ')';
    letters['\\'] = '\\';
    letters['\r'] = 'r';
    letters['\n'] = 'n';
    letters['\t'] = 't';
    letters['\b'] = 'b';
    letters['\f'] = 'f';
    return letters;
  }();
  char* p = out;
  const char* in = text.data();
  const char* const end = in + text.size();
  const auto one = [&](char c) {
    const char letter = kEscapeLetter[static_cast<unsigned char>(c)];
    if (letter == 0) {
      *p++ = c;
    } else {
      *p++ = '\\';
      *p++ = letter;
    }
  };
#if defined(__SSE2__)
  // Sixteen at a time: stored whole, then cut at the first byte that takes a
  // backslash (a control byte, a parenthesis or a backslash), if any; the
  // room covers the store past it.
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i open = _mm_set1_epi8('(');
  const __m128i close = _mm_set1_epi8(')');
  const __m128i backslash = _mm_set1_epi8('\\');
  const auto takesBackslash = [&](__m128i v) {
    const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(v, blank), v);  // 0x20 and above
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                                         _mm_cmpeq_epi8(v, backslash));
    return static_cast<unsigned>(~_mm_movemask_epi8(printable) | _mm_movemask_epi8(special)) & 0xFFFFu;
  };
  // Output bytes just written as copies of the input bytes just read.
  size_t verbatim = 0;
  while (in != end) {
    const auto n = static_cast<size_t>(end - in);
    __m128i v;
    unsigned mask;
    size_t back = 0;
    if (n >= 16) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      mask = takesBackslash(v);
    } else if (text.size() >= 16 && verbatim >= 16 - n) {
      // The last sixteen bytes of the text: the ones before `in` were copied
      // as they are, so storing them again changes nothing.
      back = 16 - n;
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      mask = (takesBackslash(v) >> back) | (1u << n);
    } else {
      while (in != end) one(*in++);
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p - back), v);
    const auto k = static_cast<size_t>(mask == 0 ? 16 : __builtin_ctz(mask));
    p += k;
    in += k;
    verbatim += k;
    if (k < std::min<size_t>(n, 16)) {
      one(*in++);
      verbatim = 0;
    }
  }
#else
  while (in != end) one(*in++);
#endif
  return p;
}

void AppendEscapedText(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out.resize(start + EscapedTextRoom(text.size()));
  char* const end = WriteEscapedText(out.data() + start, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

std::string TextToHex(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendHexByte(out, static_cast<uint8_t>(c));
  return out;
}

std::string TextToUnicodeHex(std::string_view text) {
  const std::u16string units = toolkit::AnsiToUtf16(text);
  std::string out;
  out.reserve(units.size() * 4);
  for (char16_t unit : units) {
    AppendHexByte(out, static_cast<uint8_t>(unit >> 8));
    AppendHexByte(out, static_cast<uint8_t>(unit & 0xFF));
  }
  return out;
}

std::string UnicodeHeader() { return "FEFF001B" + TextToHex("en") + "001B"; }

bool ContainsMultiByte(std::string_view text) {
  if (!toolkit::IsMultiByteCodePage()) return false;
  for (char c : text)
    if (toolkit::IsDBCSLeadByte(static_cast<uint8_t>(c))) return true;
  return false;
}

int32_t CharacterCount(std::string_view text) {
  int32_t count = 0;
  const bool multiByte = toolkit::IsMultiByteCodePage();
  for (size_t i = 0; i < text.size(); ++i) {
    ++count;
    if (multiByte && toolkit::IsDBCSLeadByte(static_cast<uint8_t>(text[i]))) ++i;  // skip the trail byte
  }
  return count;
}

std::string DictionaryTypeName(const TPdfDictionary& dict) {
  const TPdfName* type = dict.GetName("Type");
  return type == nullptr ? std::string() : type->Value();
}

std::string PdfDateString(TDateTime dateTime) {
  const toolkit::TDateTimeParts parts = toolkit::DecodeDateTime(dateTime);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "D:%04u%02u%02u%02u%02u%02u", unsigned{parts.Year},
                unsigned{parts.Month}, unsigned{parts.Day}, unsigned{parts.Hour}, unsigned{parts.Minute},
                unsigned{parts.Second});
  return buffer;
}

TPdfRect MakePdfRect(float left, float top, float right, float bottom) {
  return TPdfRect{left, top, right, bottom};
}

}  // namespace kestravo::pdf
