// PDF values: kinds and numbers, the bytes of every value class, containers
// and who owns what, streams, and the text and number helpers.

#include "pdf/PdfDoc.h"
#include "pdf/PdfNumbers.h"
#include "pdf/PdfText.h"
#include "pdf/PdfTypes.h"
#include "tests/support/Files.h"
#include "tests/support/PdfValueText.h"
#include "tests/support/Processes.h"
#include "toolkit/CodePage.h"
#include "toolkit/DateTime.h"
#include "toolkit/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "tests/support/Sanitizers.h"

#ifdef KESTRAVO_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace kestravo::pdf {
namespace {

using toolkit::TMemoryStream;
using namespace std::string_literals;

using testsupport::Written;

// Runs the action and returns the text of the exception of type E that it throws. Another
// exception type passes through and fails the test, and an action that throws nothing gives "(no
// exception)", so a single comparison checks that the call threw, the type it threw and the
// wording.
template <class E, class F>
std::string MessageOf(F&& action) {
  try {
    action();
  } catch (const E& e) {
    return e.Message();
  }
  return "(no exception)";
}

// The number alone decides the kind: 0 leaves the value direct, while 5 turns it into an indirect
// object. From then on it is written as the reference "5 0 R" and no longer as its own value 1.
TEST(PdfObject, FreshValueIsDirectUntilNumberedAboveZero) {
  TPdfNumber value(1);
  EXPECT_EQ(value.ObjectKind(), okDirect);
  EXPECT_EQ(value.ObjectNumber(), -1);
  EXPECT_EQ(value.GenerationNumber(), 0);
  value.AssignNumber(0);
  EXPECT_EQ(value.ObjectKind(), okDirect);
  value.AssignNumber(5);
  EXPECT_EQ(value.ObjectKind(), okIndirect);
  EXPECT_EQ(value.ObjectNumber(), 5);
  EXPECT_EQ(Written(value), "5 0 R");
}

// A value of its own size, filled with a pattern.
template <size_t N>
class TPatternValue : public TPdfObject {
 public:
  // Every byte of the array gets the pattern, so a write from a neighbouring block into it shows
  // up later as a byte that differs.
  explicit TPatternValue(char pattern) { bytes_.fill(pattern); }
  bool Holds(char pattern) const {
    return std::all_of(bytes_.begin(), bytes_.end(), [&](char c) { return c == pattern; });
  }

 private:
  // N is the size of the payload only; the base class part comes on top, so the block requested
  // for the object is larger than N.
  std::array<char, N> bytes_;
};

// Values of every size kept (and beyond), each checked for its pattern.
struct TPatternValues {
  // Entry i of Checks reads the object owned by entry i of All through a raw pointer. The two
  // vectors must therefore grow and shrink together, and a check must not be called once its
  // object has been reset.
  std::vector<std::unique_ptr<TPdfObject>> All;
  std::vector<std::function<bool()>> Checks;
  template <size_t N>
  void Add(char pattern) {
    // The raw pointer is taken before the move because All keeps only the base type, which has no
    // Holds. Moving the unique_ptr leaves the object where it is, so the pointer captured by the
    // check stays valid.
    auto value = std::make_unique<TPatternValue<N>>(pattern);
    const TPatternValue<N>* raw = value.get();
    All.push_back(std::move(value));
    Checks.push_back([raw, pattern] { return raw->Holds(pattern); });
  }
  void AddEverySize(char pattern) {
    // Twelve values are added per call, so the 500 calls of the test below make 6000 of them. The
    // sizes are template arguments, which is why they are spelled out and not looped over.
    Add<1>(pattern), Add<8>(pattern), Add<9>(pattern), Add<24>(pattern), Add<40>(pattern), Add<56>(pattern);
    Add<72>(pattern), Add<88>(pattern), Add<100>(pattern), Add<104>(pattern), Add<120>(pattern), Add<200>(pattern);
  }
};

// Freed values are kept per thread for the next ones: values of every size
// kept (and beyond) made on one thread, freed on another in any order, and
// the blocks taken again by values of other sizes, must never overlap (the
// address sanitizer also sees any write past a block or use after free).
TEST(PdfObject, KeptBlocksNeverOverlapWhateverTheSizeOrThread) {
  // Both sets are declared outside the threads so that values can outlive the thread that made
  // them. Each thread is joined before the next step touches the vectors, so no lock is needed.
  TPatternValues old, fresh;
  std::thread maker([&] {
    for (int i = 0; i < 500; ++i) old.AddEverySize(static_cast<char>('a' + i % 26));
  });
  maker.join();
  std::thread freer([&] {
    // Frees the even indexes. As a round adds twelve sizes, these are the same sizes each time: 1,
    // 9, 40, 72, 100 and 120. The values of 8, 24, 56, 88, 104 and 200 bytes stay alive and are
    // checked at the end.
    for (size_t i = 0; i < old.All.size(); i += 2) old.All[i].reset();
  });
  freer.join();
  // Here the freed blocks of the other thread are not kept; this thread's
  // own are taken again by values of every size.
  for (int round = 0; round < 2; ++round) {
    // The first round makes 6000 values and frees the last 3000; the second adds 6000 to the
    // remaining 3000, can take the freed blocks again, and keeps 4500. The pattern '#' lies
    // outside 'a' to 'z', so an overlap between old and fresh values damages one of the two
    // visibly.
    for (int i = 0; i < 500; ++i) fresh.AddEverySize('#');
    fresh.All.resize(fresh.All.size() / 2);
    // The checks are cut to the same length as the values, since those past the new end would read
    // freed objects.
    fresh.Checks.resize(fresh.Checks.size() / 2);
  }
  // Only odd indexes are checked, because the objects at the even ones were freed by the second
  // thread.
  for (size_t i = 1; i < old.All.size(); i += 2) ASSERT_TRUE(old.Checks[i]()) << i;
  for (const auto& check : fresh.Checks) ASSERT_TRUE(check());
  // Dictionary elements are kept the same way.
  std::vector<std::unique_ptr<TPdfDictionaryElement>> elements;
  for (int i = 0; i < 100; ++i)
    elements.push_back(
        std::make_unique<TPdfDictionaryElement>(std::to_string(i), std::make_unique<TPdfNumber>(i), false));
  // Destroys elements 50 to 99, so that the next fifty can reuse their blocks. Element 49 is then
  // the last survivor beside the new ones, and its key and value show whether the new elements
  // wrote over it.
  elements.resize(50);
  for (int i = 0; i < 50; ++i)
    elements.push_back(std::make_unique<TPdfDictionaryElement>("F", std::make_unique<TPdfNull>(), true));
  EXPECT_EQ(elements[49]->Key().Value(), "49");
  EXPECT_EQ(dynamic_cast<TPdfNumber&>(*elements[49]->Value()).Value(), 49);
  EXPECT_TRUE(elements[99]->IsInternal());
}

// Kept blocks are no leak: the leak checker, run while this thread and
// another one still keep hundreds of them, reports nothing.
TEST(PdfObject, BlocksKeptByTwoThreadsAreNoLeakForTheLeakChecker) {
#ifndef KESTRAVO_ADDRESS_SANITIZER
  GTEST_SKIP() << "built without the leak checker";
#else
  // The vector dies when the lambda returns, so the 600 values are freed on the calling thread and
  // only their blocks can remain with it.
  const auto keepSome = [] {
    std::vector<std::unique_ptr<TPdfObject>> values;
    for (int i = 0; i < 300; ++i) values.push_back(std::make_unique<TPdfNumber>(i));
    for (int i = 0; i < 300; ++i) values.push_back(std::make_unique<TPdfName>(std::to_string(i)));
  };
  keepSome();
  std::mutex mutex;
  std::condition_variable changed;
  bool kept = false, done = false;
  // The second thread has to be alive during the leak check, because what it keeps belongs to it.
  // It reports through kept that its values are freed, then sleeps until done is set.
  std::thread other([&] {
    keepSome();
    std::unique_lock lock(mutex);
    kept = true;
    changed.notify_all();
    // Waiting releases the mutex, which lets the main thread take it, see kept and later set done.
    // The predicate covers wake-ups that come without a change.
    changed.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return kept; });
  }
  // This form of the check returns nonzero when it finds leaks and lets the process go on. EXPECT
  // is used and not ASSERT, since leaving the test here would destroy a thread that is still
  // joinable and end the program.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  changed.notify_all();
  other.join();
#endif
}

// Freed values wait, poisoned, in the thread's pool: the leak checker must
// still reach every one of them and report none while they wait.
TEST(PdfObject, KeptBlocksOfEverySizeAreNoLeakForTheLeakChecker) {
#ifndef KESTRAVO_ADDRESS_SANITIZER
  GTEST_SKIP() << "no leak checker in this build";
#else
  {
    // The inner scope frees all 9600 values (800 rounds of twelve) before the check runs, so what
    // the checker meets is freed blocks and not live objects.
    TPatternValues values;
    for (int i = 0; i < 800; ++i) values.AddEverySize(static_cast<char>('a' + i % 26));
  }
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// The same object is tried twice: while it is direct, writing the numbered form raises an
// exception; once it has number 3, the value is wrapped between "3 0 obj" and "endobj".
TEST(PdfObject, NumberedFormAndItsRefusalForDirectValues) {
  TPdfBoolean value(true);
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] {
              TMemoryStream stream;
              value.WriteIndirectTo(stream);
            }),
            "internal error wrong object type");
  value.AssignNumber(3);
  TMemoryStream stream;
  value.WriteIndirectTo(stream);
  EXPECT_EQ(stream.ToString(), "3 0 obj\r\ntrue\r\nendobj\r\n");
}

// A virtual object carries a number but no content: written as an element it gives the reference,
// while WriteValue adds no bytes at all.
TEST(PdfObject, VirtualObjectIsOnlyAReference) {
  auto ref = TPdfVirtualObject::CreateVirtual(7);
  EXPECT_EQ(ref->ObjectKind(), okVirtual);
  EXPECT_EQ(ref->GenerationNumber(), 0);
  EXPECT_EQ(Written(*ref), "7 0 R");
  TMemoryStream stream;
  ref->WriteValue(stream);
  EXPECT_EQ(stream.Size(), 0);
}

// One row of the table below. It holds a function that makes the value and not the value itself,
// because test parameters have to be copyable and a unique_ptr is not.
struct SyntaxCase {
  const char* name;
  std::function<std::unique_ptr<TPdfObject>()> make;
  std::string expected;
};

// GoogleTest finds this overload by argument type and prints the case name in place of a dump of
// the struct's bytes.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class ValueSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ValueSyntax, WritesItsBytes) {
  auto obj = GetParam().make();
  EXPECT_EQ(Written(*obj), GetParam().expected);
}

// Stores the constructor arguments by value and builds a new T from them at each call, so the
// factory can be copied and called long after the table was set up.
template <class T, class... A>
std::function<std::unique_ptr<TPdfObject>()> Make(A... args) {
  return [=] { return std::make_unique<T>(args...); };
}

// The expected texts fix how each class spells its value. A TPdfReal keeps up to fifteen digits,
// so 1/3 gives 0.333333333333333, whereas FormatReal stops at hundredths and gives 0.33. Names
// replace special bytes by # and two hex digits; texts use a backslash. The last argument turns
// the row's name into the test name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueSyntax,
    ::testing::Values(
        SyntaxCase{"Null", Make<TPdfNull>(), "null"}, SyntaxCase{"True", Make<TPdfBoolean>(true), "true"},
        SyntaxCase{"False", Make<TPdfBoolean>(false), "false"}, SyntaxCase{"Zero", Make<TPdfNumber>(), "0"},
        SyntaxCase{"Negative", Make<TPdfNumber>(-12), "-12"}, SyntaxCase{"Width", Make<TPdfNumber>(595), "595"},
        SyntaxCase{"Int32Min", Make<TPdfNumber>(std::numeric_limits<int32_t>::min()), "-2147483648"},
        SyntaxCase{"RealHalf", Make<TPdfReal>(1.5), "1.5"}, SyntaxCase{"RealWhole", Make<TPdfReal>(100.0), "100"},
        SyntaxCase{"RealSmall", Make<TPdfReal>(0.001), "0.001"},
        SyntaxCase{"RealNegative", Make<TPdfReal>(-2.75), "-2.75"},
        SyntaxCase{"RealFifteenDigits", Make<TPdfReal>(1.0 / 3.0), "0.333333333333333"},
        SyntaxCase{"RealNegativeZero", Make<TPdfReal>(-0.0), "0"}, SyntaxCase{"TextEmpty", Make<TPdfText>(""s), "()"},
        SyntaxCase{"TextParentheses", Make<TPdfText>("a(b)c\\"s), "(a\\(b\\)c\\\\)"},
        SyntaxCase{"TextUnbalanced", Make<TPdfText>("(("s), "(\\(\\()"},
        SyntaxCase{"TextLineEnd", Make<TPdfText>("a\r\nb"s), "(a\\r\\nb)"},
        SyntaxCase{"TextAccent", Make<TPdfText>("\xE9t\xE9"s), "(\xE9t\xE9)"},
        SyntaxCase{"NameFont", Make<TPdfName>("Times-Roman"s), "/Times-Roman"},
        SyntaxCase{"NameBlank", Make<TPdfName>("A B"s), "/A#20B"},
        SyntaxCase{"NamePercent", Make<TPdfName>("50%"s), "/50#25"},
        SyntaxCase{"NameHash", Make<TPdfName>("a#b"s), "/a#23b"},
        SyntaxCase{"NameHighByte", Make<TPdfName>("\xE9"s), "/#E9"},
        SyntaxCase{"NameDelimiters", Make<TPdfName>("()/<>[]{}"s), "/#28#29#2F#3C#3E#5B#5D#7B#7D"},
        SyntaxCase{"NameControlAndDel", Make<TPdfName>("\x01\x7F~!"s), "/#01#7F~!"},
        SyntaxCase{"NameEmpty", Make<TPdfName>(""s), "/"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the body with LC_NUMERIC set to a locale whose decimal separator is a
// comma (built into the test folder when the system has none installed).
bool WithCommaLocale(const std::function<void()>& body) {
  // Copied into a string at once, because the next setlocale call may overwrite the text the
  // returned pointer refers to.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool switched = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  if (!switched) {
    const std::string dir = testsupport::MakeTestDir();
    // The compiled locale is put in a folder named exactly like the locale requested below, since
    // that is the name looked up under LOCPATH.
    const auto result =
        testsupport::RunCommand("localedef -i fr_FR -f UTF-8 " + testsupport::QuoteArg(dir + "/fr_FR.UTF-8") + " 2>&1");
    if (result.ExitCode == 0) {
      setenv("LOCPATH", dir.c_str(), 1);
      switched = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    }
  }
  if (switched) {
    // Makes sure the separator really is a comma; otherwise the body would pass without testing
    // anything.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    body();
  }
  // The locale belongs to the whole process, so the saved one is put back for the tests that
  // follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  unsetenv("LOCPATH");
  return switched;
}

TEST(PdfReal, PeriodWhateverTheLocale) {
  const bool ran = WithCommaLocale([] {
    TPdfReal half(1.5);
    EXPECT_EQ(Written(half), "1.5");
    EXPECT_EQ(FormatReal(0.5L), "0.5");
    EXPECT_EQ(FormatReal(-1.25L), "-1.24");
  });
  // The skip stands in the test body and not in the helper, because GTEST_SKIP returns only from
  // the function that contains it.
  if (!ran) GTEST_SKIP() << "no French locale available";
}

struct RealCase {
  const char* name;
  long double value;
  const char* expected;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }

class FormatRealCases : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatRealCases, TruncationRule) { EXPECT_EQ(FormatReal(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatRealCases,
    ::testing::Values(RealCase{"Ten", 10, "10"}, RealCase{"Half", 0.5L, "0.5"}, RealCase{"Quarter", 2.25L, "2.25"},
                      RealCase{"Third", 1.0L / 3, "0.33"}, RealCase{"AlmostThree", 2.999L, "3"},
                      RealCase{"EighthUp", 0.125L, "0.13"}, RealCase{"RoundsHalfUp", 12.346L, "12.35"},
                      RealCase{"NegativeEighth", -0.125L, "-0.12"}, RealCase{"NegativeTowardZero", -1.25L, "-1.24"},
                      RealCase{"NegativeTruncated", -1.234L, "-1.22"}, RealCase{"TinyNegativeIsZero", -0.004L, "0"},
                      RealCase{"SmallNegativeIsZero", -0.006L, "0"}, RealCase{"Zero", 0, "0"},
                      RealCase{"FloatOperand", static_cast<long double>(0.85f * 10), "8.5"},
                      RealCase{"PageHeight", 842, "842"}, RealCase{"Large", 123456.789L, "123456.79"},
                      RealCase{"NotANumber", std::numeric_limits<long double>::quiet_NaN(), "0"},
                      RealCase{"Infinite", std::numeric_limits<long double>::infinity(), "92233720368547800"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfArray, SyntaxAndReferences) {
  TPdfXref xref;
  TPdfArray empty;
  EXPECT_EQ(Written(empty), "[]");
  const int32_t box[] = {0, 0, 596, 842};
  // Each element is followed by a blank, the last one included, hence the blank before the
  // bracket; an empty array has none.
  auto numbers = TPdfArray::CreateNumberArray(nullptr, box);
  EXPECT_EQ(Written(*numbers), "[0 0 596 842 ]");

  // Three placeholders take numbers 1 to 3, so that the name added next becomes object 4.
  xref.AddObject(std::make_unique<TPdfNull>());
  xref.AddObject(std::make_unique<TPdfNull>());
  xref.AddObject(std::make_unique<TPdfNull>());
  auto& four = xref.AddObject(std::make_unique<TPdfName>("Four"));
  TPdfArray holder(&xref);
  // Adding an indirect object stores a reference to it. ItemAt shows that stored virtual object,
  // while GetElement and FindNameElement follow its number through the table to the object itself.
  holder.AddElement(four);
  EXPECT_EQ(Written(holder), "[4 0 R ]");
  EXPECT_EQ(holder.GetElement(0), &four);
  EXPECT_EQ(holder.ItemAt(0)->ObjectKind(), okVirtual);
  EXPECT_EQ(holder.FindNameElement("Four"), &four);

  // Without a table the number cannot be resolved, so both lookups give null and not the stored
  // reference.
  TPdfArray unmanaged;
  unmanaged.AddElement(four);
  EXPECT_EQ(unmanaged.GetElement(0), nullptr);
  EXPECT_EQ(unmanaged.FindNameElement("Four"), nullptr);
}

// A long array mixing numbers (extremes included), references, names, a
// nested array and a dictionary: every element followed by one blank.
TEST(PdfArray, LongMixedArraysWriteEveryElementInOrder) {
  TPdfXref xref;
  auto& named = xref.AddObject(std::make_unique<TPdfName>("N"));
  TPdfArray array(&xref);
  std::string expected = "[";
  for (int i = 0; i < 300; ++i) {
    switch (i % 5) {
      case 0: {
        // Index 0 gives the smallest 32-bit integer itself, 10 gives -2147483638 and 5 gives
        // 2147483642, so texts of full length with and without a sign take turns.
        const int32_t v =
            i % 2 == 0 ? std::numeric_limits<int32_t>::min() + i : std::numeric_limits<int32_t>::max() - i;
        array.AddElement(std::make_unique<TPdfNumber>(v));
        expected += std::to_string(v) + " ";
        break;
      }
      case 1:
        array.AddElement(named);
        expected += std::to_string(named.ObjectNumber()) + " 0 R ";
        break;
      case 2:
        array.AddElement(std::make_unique<TPdfName>("a b"));
        expected += "/a#20b ";
        break;
      case 3: {
        // The nested array keeps its own blank before the bracket and gets another after it as an
        // element of the outer one: for i = 3 the text is "[3 -3 ] ".
        const int32_t pair[] = {i, -i};
        array.AddElement(TPdfArray::CreateNumberArray(&xref, pair));
        expected += '[';
        expected += std::to_string(i) + " " + std::to_string(-i) + " ] ";
        break;
      }
      default: {
        auto dict = std::make_unique<TPdfDictionary>(&xref);
        dict->AddElement("K", std::make_unique<TPdfNumber>(i));
        array.AddElement(std::move(dict));
        expected += "<<\r\n/K ";
        expected += std::to_string(i) + "\r\n>> ";
      }
    }
  }
  EXPECT_EQ(Written(array), expected + "]");
}

// Keys of every kind around the values: plain, escaped, longer than a line
// buffer, empty; internal elements stay out.
TEST(PdfDictionary, KeysOfEveryLengthAndSpellingAreWrittenBeforeTheirValues) {
  TPdfDictionary dict;
  const std::string longKey(100, 'k');
  dict.AddElement("Type", std::make_unique<TPdfName>("Page"));
  dict.AddElement("a b", std::make_unique<TPdfNumber>(1));
  // Added between two ordinary entries, so the expected text also shows that leaving it out
  // disturbs neither neighbour.
  dict.AddInternalElement("_Hidden", std::make_unique<TPdfNumber>(2));
  dict.AddElement(longKey, std::make_unique<TPdfNumber>(3));
  dict.AddElement(std::string(64, 'x'), std::make_unique<TPdfNumber>(4));
  // An empty key still gets its slash and the blank before the value, which gives "/ 5".
  dict.AddElement("", std::make_unique<TPdfNumber>(5));
  std::string expected = "<<\r\n/Type /Page\r\n/a#20b 1\r\n/";
  expected += longKey + " 3\r\n/" + std::string(64, 'x') + " 4\r\n/ 5\r\n>>";
  EXPECT_EQ(Written(dict), expected);
  TPdfDictionary empty;
  EXPECT_EQ(Written(empty), "<<\r\n>>");
}

TEST(PdfArray, SameDirectValueOnceSameIndirectObjectTwice) {
  TPdfXref xref;
  auto& page = xref.AddObject(std::make_unique<TPdfDictionary>(&xref));
  TPdfArray array(&xref);
  // AddElement takes ownership and returns a plain pointer to the same object, which the next line
  // uses to offer it again.
  TPdfName* name = array.AddElement(std::make_unique<TPdfName>("PDF"));
  // The array already owns this direct value, so offering it by reference changes nothing and the
  // count stays at 1. An indirect object is only referred to, so adding the page twice gives two
  // entries and a count of 3.
  array.AddElement(*name);
  EXPECT_EQ(array.ElementCount(), 1);
  array.AddElement(page);
  array.AddElement(page);
  EXPECT_EQ(array.ElementCount(), 3);
  EXPECT_EQ(Written(array), "[/PDF 1 0 R 1 0 R ]");
}

TEST(PdfArray, RefusesWhatItCannotOwn) {
  TPdfArray array;
  TPdfName stranger("X");
  // A direct value passed by reference has an owner elsewhere, here the stack, so the array must
  // refuse it. Taking it would lead to a second destruction.
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { array.AddElement(stranger); }), "internal error. wrong object.");
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { array.AddElement(std::unique_ptr<TPdfName>()); }),
            "internal error. wrong object.");
  // A value with a number is an indirect object and cannot be handed over as a directly owned
  // element, even through a unique_ptr.
  auto numbered = std::make_unique<TPdfNumber>(1);
  numbered->AssignNumber(9);
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { array.AddElement(std::move(numbered)); }),
            "internal error. wrong object.");
  // None of the three refused calls may leave an entry behind.
  EXPECT_EQ(array.ElementCount(), 0);
}

TEST(PdfArray, NameElementsFoundAndRemovedExactly) {
  TPdfArray array;
  array.AddElement(std::make_unique<TPdfNumber>(1));
  array.AddElement(std::make_unique<TPdfName>("FlateDecode"));
  array.AddElement(std::make_unique<TPdfName>("DCTDecode"));
  array.AddElement(std::make_unique<TPdfName>("FlateDecode"));
  // Names are compared byte for byte, so a different case finds nothing. Removal takes the first
  // match only: the second FlateDecode stays, and the number at index 0 is passed over.
  EXPECT_EQ(array.FindNameElement("flatedecode"), nullptr);
  EXPECT_TRUE(array.RemoveNameElement("FlateDecode"));
  EXPECT_EQ(Written(array), "[1 /DCTDecode /FlateDecode ]");
  EXPECT_FALSE(array.RemoveNameElement("Missing"));
}

TEST(PdfName, NullByteCannotBeWritten) {
  // The length is given explicitly, because construction from a bare literal would stop at the
  // null byte and leave just "a".
  const std::string nul("a\0b", 3);
  const std::string message = "TPdfName --a name cannot hold a null byte.";
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { TPdfName name(nul); }), message);
  TPdfName name("ok");
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { name.SetValue(nul); }), message);
  // The refused SetValue must leave the earlier name in place.
  EXPECT_EQ(name.Value(), "ok");
  TPdfXref xref;
  auto& indirect = xref.AddObject(std::make_unique<TPdfNull>());
  TPdfDictionary dict;
  // The key "a" is what a key cut at the null byte would turn into. If the refusal failed that
  // way, the next call would replace the value 1, and the final text would show it.
  dict.AddElement(nul.substr(0, 1), std::make_unique<TPdfNumber>(1));
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { dict.AddElement(nul, std::make_unique<TPdfNumber>(2)); }), message);
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { dict.AddInternalElement(nul, indirect); }), message);
  EXPECT_EQ(Written(dict), "<<\r\n/a 1\r\n>>");
}

TEST(PdfDictionary, SyntaxOrderAndReplacement) {
  TPdfDictionary dict;
  EXPECT_EQ(Written(dict), "<<\r\n>>");
  dict.AddElement("Type", std::make_unique<TPdfName>("Page"));
  EXPECT_EQ(Written(dict), "<<\r\n/Type /Page\r\n>>");
  dict.AddElement("Count", std::make_unique<TPdfNumber>(1));
  dict.AddInternalElement("_Font", std::make_unique<TPdfName>("Arial"));
  // Replacing a key removes its entry and appends the new one, so Type now follows Count.
  dict.AddElement("Type", std::make_unique<TPdfName>("Pages"));
  EXPECT_EQ(Written(dict), "<<\r\n/Count 1\r\n/Type /Pages\r\n>>");
  ASSERT_NE(dict.GetName("_Font"), nullptr);
  EXPECT_EQ(dict.GetName("_Font")->Value(), "Arial");
  // Internal elements count and hold an index although they are not written: the order here is
  // Count, _Font, Type, so index 1 is the internal one.
  EXPECT_EQ(dict.ElementCount(), 3);
  EXPECT_TRUE(dict.GetElement(1).IsInternal());

  // Keys are compared byte for byte.
  EXPECT_EQ(dict.GetValue("type"), nullptr);
  EXPECT_EQ(dict.GetValue("Absent"), nullptr);
  EXPECT_EQ(dict.GetNumber("Type"), nullptr);  // another type
  dict.RemoveElement("Absent");
  dict.RemoveElement("Count");
  EXPECT_EQ(Written(dict), "<<\r\n/Type /Pages\r\n>>");
  dict.AddElement("A B", std::make_unique<TPdfText>("x"));
  EXPECT_EQ(Written(dict), "<<\r\n/Type /Pages\r\n/A#20B (x)\r\n>>");
  // Replacing through the stored key itself.
  dict.AddElement(dict.GetElement(2).Key().Value(), std::make_unique<TPdfText>("y"));
  // The hidden _Font still holds index 0, so index 1 is Type and index 2 was "A B". Replacing Type
  // moves it behind "A B", as the text below shows.
  dict.AddElement(dict.GetElement(1).Key().Value(), std::make_unique<TPdfName>("Page"));
  EXPECT_EQ(Written(dict), "<<\r\n/A#20B (y)\r\n/Type /Page\r\n>>");
}

TEST(PdfDictionary, MissingValueRaisesAfterRemovingTheKey) {
  TPdfDictionary dict;
  dict.AddElement("Keep", std::make_unique<TPdfNumber>(1));
  dict.AddElement("Gone", std::make_unique<TPdfNumber>(2));
  // The old entry is removed before the missing value is noticed, so the exception leaves the
  // dictionary without the key. Callers cannot count on the earlier value after this failure.
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { dict.AddElement("Gone", std::unique_ptr<TPdfObject>()); }),
            "internal error. wrong object.");
  EXPECT_EQ(Written(dict), "<<\r\n/Keep 1\r\n>>");
}

TEST(PdfDictionary, BorrowedDirectValueIsRefusedAndChangesNothing) {
  TPdfDictionary dict;
  // The returned pointer refers to the value the dictionary still owns. Unlike with a missing
  // value, the refusal here comes before the old entry is touched.
  TPdfNumber* value = dict.AddElement("Length", std::make_unique<TPdfNumber>(3));
  // Re-adding its own value by reference must neither free nor drop it.
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { dict.AddElement("Length", *value); }), "internal error. wrong object.");
  EXPECT_EQ(Written(dict), "<<\r\n/Length 3\r\n>>");
}

TEST(PdfDictionary, IndirectValuesBecomeReferencesResolvedThroughTheManager) {
  // Held by a unique_ptr so that the table can be destroyed before the dictionaries that refer to
  // its objects.
  auto xref = std::make_unique<TPdfXref>();
  auto& target = xref->AddObject(std::make_unique<TPdfDictionary>(xref.get()));
  target.AddElement("Type", std::make_unique<TPdfName>("Pages"));
  auto managed = std::make_unique<TPdfDictionary>(xref.get());
  TPdfDictionary unmanaged;
  managed->AddElement("Pages", target);
  managed->AddInternalElement("_Hidden", target);
  // The number comes from the target itself, so a dictionary without a table can store and write
  // the reference; it just cannot resolve it, as the null lookup below shows.
  unmanaged.AddElement("Pages", target);
  EXPECT_EQ(Written(*managed), "<<\r\n/Pages 1 0 R\r\n>>");
  EXPECT_EQ(managed->GetDictionary("Pages"), &target);
  EXPECT_EQ(managed->GetDictionary("_Hidden"), &target);
  EXPECT_EQ(unmanaged.GetValue("Pages"), nullptr);
  // Containers hold numbers only: the table may go first or last.
  xref.reset();
  EXPECT_EQ(Written(unmanaged), "<<\r\n/Pages 1 0 R\r\n>>");
  // The table given to this dictionary is already gone, so its destructor must manage without it.
  managed.reset();
}

TEST(PdfStream, WritesLengthAndDropsTheCompressionFilter) {
  TPdfStream empty;
  // The line feed before "endstream" is written even for empty data and is not counted in Length.
  EXPECT_EQ(Written(empty), "<<\r\n/Length 0\r\n/Filter []\r\n>>\r\nstream\r\n\nendstream");

  TPdfStream stream;
  stream.Data().WriteString("BT");
  EXPECT_EQ(Written(stream), "<<\r\n/Length 2\r\n/Filter []\r\n>>\r\nstream\r\nBT\nendstream");

  TPdfStream filtered;
  filtered.Data().WriteString("abc");
  filtered.Data().SetPosition(1);  // the whole buffer is written whatever the position
  // FlateDecode is dropped when the stream is written because the data goes out uncompressed,
  // while DCTDecode stays.
  filtered.Dictionary().GetArray("Filter")->AddElement(std::make_unique<TPdfName>("FlateDecode"));
  filtered.Dictionary().GetArray("Filter")->AddElement(std::make_unique<TPdfName>("DCTDecode"));
  const std::string expected = "<<\r\n/Length 3\r\n/Filter [/DCTDecode ]\r\n>>\r\nstream\r\nabc\nendstream";
  EXPECT_EQ(Written(filtered), expected);
  // Writing updates the dictionary itself: Length is set to the size of the data and the filter
  // entry is really removed. The second write then has to give the same bytes, without dropping
  // anything more.
  EXPECT_EQ(filtered.Dictionary().GetNumber("Length")->Value(), 3);
  EXPECT_EQ(filtered.Dictionary().GetArray("Filter")->ElementCount(), 1);
  EXPECT_EQ(Written(filtered), expected);
}

TEST(PdfBinary, WritesItsBytesVerbatim) {
  TPdfBinary binary;
  // The data goes out with no delimiters or length around it, so an empty value writes nothing.
  EXPECT_EQ(Written(binary), "");
  binary.Data().WriteString("<00FF>\r\n");
  EXPECT_EQ(Written(binary), "<00FF>\r\n");
}

// Every byte value at every place of texts up to a few words long, after any
// text already in the buffer, escaped as one byte at a time would.
TEST(PdfTextHelpers, EscapingMatchesTheByteByByteRuleAtEveryPosition) {
  // The plain rule, one byte at a time: eight bytes get a backslash form and the rest, null and
  // high bytes included, are copied unchanged.
  const auto oracle = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      switch (c) {
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: out += c;
      }
    }
    return out;
  };
  // Lengths 1 to 40 give 820 pairs of length and position, and with 256 byte values 209920 cases
  // in all.
  for (size_t length = 1; length <= 40; ++length)
    for (size_t at = 0; at < length; ++at)
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        // The text already in the buffer ends with an open parenthesis, which must stay as it is:
        // only the appended part may be escaped.
        std::string out = "ab(";
        AppendEscapedText(out, text);
        std::string expected = "ab(";
        expected += oracle(text);
        ASSERT_EQ(out, expected) << "length " << length << " at " << at << " byte " << byte;
      }
  std::string all;
  for (int byte = 255; byte >= 0; --byte) all += static_cast<char>(byte);
  EXPECT_EQ(EscapeText(all), oracle(all));
  // Texts crowded with bytes that take a backslash, of every length.
  std::mt19937 random(11);
  // Four of these ten bytes take a backslash, so escapes often stand side by side. The others
  // include control and high bytes that must pass unchanged.
  const char alphabet[] = "a(\\)\n\x01\xE9 \x7F\x1F";
  for (int n = 0; n < 3000; ++n) {
    std::string text(random() % 70, ' ');
    // One is subtracted from the size to leave out the literal's terminating null.
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    std::string out = "x";
    AppendEscapedText(out, text);
    std::string expected = "x";
    expected += oracle(text);
    ASSERT_EQ(out, expected) << n;
  }
  EXPECT_EQ(EscapeText(""), "");
}

TEST(PdfTextHelpers, EscapesHexAndHeader) {
  EXPECT_EQ(EscapeText("()\\\r\n\t\b\f"), "\\(\\)\\\\\\r\\n\\t\\b\\f");
  EXPECT_EQ(EscapeText("\x01\x7F\xE9z"), "\x01\x7F\xE9z");
  // The literal is split so that the letter a is not read as a third digit of the hex escape, and
  // the s suffix keeps the leading null byte.
  EXPECT_EQ(TextToHex("\x00\xFF"
                      "a"s),
            "00FF61");
  EXPECT_EQ(TextToHex(""), "");
  EXPECT_EQ(UnicodeHeader(), "FEFF001B656E001B");
  EXPECT_EQ(CharacterCount(""), 0);
  EXPECT_EQ(CharacterCount("abc"), 3);
  // These two bytes count as two characters here; the fixture below shows the same pair counted as
  // one under code page 932.
  EXPECT_EQ(CharacterCount("\x82\xA0"), 2);
  EXPECT_FALSE(ContainsMultiByte("\x82\xA0\xE9"));
}

class DoubleByteCodePage : public ::testing::Test {
 protected:
  void SetUp() override { toolkit::SetAnsiCodePageForTesting(932); }
  // The code page is shared by the whole process. TearDown runs even after a failed assertion, so
  // later tests find 1252 again.
  void TearDown() override { toolkit::SetAnsiCodePageForTesting(1252); }
};

TEST_F(DoubleByteCodePage, TextWithADoubleByteCharacterTakesTheUnicodeForm) {
  // 0x82 0xA0 is HIRAGANA LETTER A (U+3042) in code page 932.
  const std::string hiragana = "A\x82\xA0";
  EXPECT_TRUE(ContainsMultiByte(hiragana));
  // The letter A widens to 0041 and the byte pair becomes the single unit 3042, so three bytes
  // make two characters.
  EXPECT_EQ(TextToUnicodeHex(hiragana), "00413042");
  EXPECT_EQ(CharacterCount(hiragana), 2);
  TPdfText text(hiragana);
  // One double-byte character is enough to switch the whole text to hex: the header, then every
  // character as four digits, between angle brackets.
  EXPECT_EQ(Written(text), "<FEFF001B656E001B00413042>");

  // Half-width katakana (0xB1) and ASCII are single bytes: the literal form.
  TPdfText single("(\xB1)");
  EXPECT_FALSE(ContainsMultiByte(single.Value()));
  EXPECT_EQ(CharacterCount(single.Value()), 3);
  // A high byte alone does not trigger the hex form; it is copied as it is, and only the
  // parentheses are escaped.
  EXPECT_EQ(Written(single), "(\\(\xB1\\))");
}

TEST(PdfDate, SixteenBytesWithoutSeparators) {
  // "D:" and fourteen digits make the sixteen bytes; the other dates show that months, days and
  // times below ten are padded with a zero.
  EXPECT_EQ(PdfDateString(toolkit::EncodeDateTime(2026, 12, 15, 6, 12, 27)), "D:20261215061227");
  EXPECT_EQ(PdfDateString(toolkit::EncodeDateTime(2027, 1, 1, 0, 0, 0)), "D:20270101000000");
  EXPECT_EQ(PdfDateString(toolkit::EncodeDateTime(1999, 12, 31, 23, 59, 59)), "D:19991231235959");
}

TEST(PdfDictionaryType, NameOfTypeOrEmpty) {
  TPdfDictionary dict;
  EXPECT_EQ(DictionaryTypeName(dict), "");
  dict.AddElement("Type", std::make_unique<TPdfNumber>(1));
  // A Type entry that is not a name gives the same empty result as a missing one, and no
  // exception.
  EXPECT_EQ(DictionaryTypeName(dict), "");
  dict.AddElement("Type", std::make_unique<TPdfName>("XObject"));
  EXPECT_EQ(DictionaryTypeName(dict), "XObject");
}

TEST(PdfRect, FieldsInOrder) {
  // Four different values, so that two swapped fields cannot go unnoticed.
  const TPdfRect rect = MakePdfRect(1, 2, 3, 4);
  EXPECT_EQ(rect.Left, 1);
  EXPECT_EQ(rect.Top, 2);
  EXPECT_EQ(rect.Right, 3);
  EXPECT_EQ(rect.Bottom, 4);
}

}  // namespace
}  // namespace kestravo::pdf
