/*
 * Checks conversion between the current ANSI code page and UTF-16 or UTF-8, first on the
 * single-byte page 1252 and then on the double-byte pages 932 and 936. Characters that the page
 * holds must map exactly, with ICU's converter as a second source for 1252; the others are turned
 * into plain Latin by a transliterator, or into "?" when that gives nothing. The code page is
 * state shared by the whole process, so a test that switches it affects later ones unless the
 * fixture puts 1252 back.
 */
#include "toolkit/CodePage.h"
#include "toolkit/CodePageTransliteration.h"
#include "toolkit/Exception.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kestravo::toolkit;

namespace {

class CodePage : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the test early, so a failure under page 932 cannot spill
  // into the next test.
  void TearDown() override { SetAnsiCodePageForTesting(1252); }
};

// The explicit length keeps byte 0 as a one-character string; built from a C string it would be
// empty.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

}  // namespace

TEST_F(CodePage, EveryWindows1252ByteRoundTripsThroughUtf16AndUtf8) {
  ASSERT_EQ(AnsiCodePage(), 1252);
  EXPECT_FALSE(IsMultiByteCodePage());
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::u16string wide = AnsiToUtf16(Byte(b));
    // Every byte gives exactly one unit, including 0 and the bytes to which the page assigns no
    // printable character.
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(Utf16ToAnsi(wide), Byte(b));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(Byte(b))), Byte(b));
    EXPECT_FALSE(IsDBCSLeadByte(static_cast<uint8_t>(b)));
  }
}

TEST_F(CodePage, MapsTheWindows1252SpecificBlock) {
  struct Row {
    int byte;
    char16_t unicode;
  };
  // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no printable character and map to the control code
  // of the same number, which lets them survive a round trip.
  const Row rows[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x85, 0x2026}, {0x8A, 0x0160},
      {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
      {0x96, 0x2013}, {0x97, 0x2014}, {0x99, 0x2122}, {0x9C, 0x0153}, {0x9D, 0x009D}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, 0x0041},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.byte);
    EXPECT_EQ(AnsiToUtf16(Byte(r.byte)), std::u16string(1, r.unicode));
  }
  EXPECT_EQ(Utf8ToAnsi("Risque modéré"), "Risque mod\xE9r\xE9");
  EXPECT_EQ(Utf8ToAnsi("Diabète sucré, 5 €, œuvre"), "Diab\xE8te sucr\xE9, 5 \x80, \x9Cuvre");
  EXPECT_EQ(AnsiToUtf8("\xC9l\xE8ve \x80"), "Élève €");
}

// ICU's own windows-1252 converter, an oracle apart from our table: every
// byte both ways, and every character of the Basic Multilingual Plane that it
// gives a byte of the page.
TEST_F(CodePage, AgreesWithIcusWindows1252ConverterOnEveryByteAndCharacter) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* icu = ucnv_open("windows-1252", &status);
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  // Closes the converter on every way out, including the early returns of the ASSERT macros below.
  const std::unique_ptr<UConverter, void (*)(UConverter*)> owner(icu, ucnv_close);
  // Without this ICU could also report one-way, approximate mappings, and the count of characters
  // held at the end would no longer match the page.
  ucnv_setFallback(icu, false);
  const auto toUnicode = [icu](const std::string& bytes) {
    UErrorCode error = U_ZERO_ERROR;
    UChar out[8];
    const int32_t n = ucnv_toUChars(icu, out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return U_SUCCESS(error) ? std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n))
                            : std::u16string();
  };
  // The byte ICU gives a character, or nothing when the page lacks it.
  const auto fromUnicode = [icu](char16_t c) -> std::string {
    UErrorCode error = U_ZERO_ERROR;
    // With the stop callback a character outside the page is an error and gives an empty string.
    // ICU's default would write a substitute byte, which would look like a real mapping.
    ucnv_setFromUCallBack(icu, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    char out[8];
    const UChar in[1] = {static_cast<UChar>(c)};
    const int32_t n = ucnv_fromUChars(icu, out, 8, in, 1, &error);
    // A failed conversion can leave state in the converter; the reset keeps one character from
    // affecting the next.
    ucnv_reset(icu);
    return U_SUCCESS(error) ? std::string(out, static_cast<size_t>(n)) : std::string();
  };
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::u16string expected = toUnicode(Byte(b));
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(AnsiToUtf16(Byte(b)), expected);
    EXPECT_EQ(Utf16ToAnsi(expected), Byte(b));
    EXPECT_EQ(fromUnicode(AnsiToUtf16(Byte(b)).at(0)), Byte(b));
  }
  // Counts the characters actually compared, so the loop cannot pass by skipping everything.
  int held = 0;
  // The counter is wider than 16 bits so that it can reach 0x10000 and stop; a char16_t would wrap
  // to 0 after 0xFFFF.
  for (char32_t c = 1; c < 0x10000; ++c) {
    // Surrogates are halves of a pair and not characters on their own.
    if (c >= 0xD800 && c < 0xE000) continue;
    const std::string byte = fromUnicode(static_cast<char16_t>(c));
    if (byte.empty()) continue;
    ++held;
    ASSERT_EQ(Utf16ToAnsi(std::u16string(1, static_cast<char16_t>(c))), byte) << std::hex << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(held, 255);  // every byte but 0, which the loop leaves out
  // The two that once traded places.
  EXPECT_EQ(Utf8ToAnsi("Miloš žena"),
            "Milo\x9A \x9E"
            "ena");
}

TEST_F(CodePage, EveryWindows1252CharacterStaysByteForByteBesideAForeignRun) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += Byte(b);
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::u16string wide = AnsiToUtf16(Byte(b));
    // The transliterator must see only the foreign run. If it were given the whole text, 0xE9 on
    // either side would become a plain "e"; here it has to stay, as in \xE9Ivan\xE9.
    EXPECT_EQ(Utf16ToAnsi(wide + u"\u0418\u0432\u0430\u043D" + wide), Byte(b) + "Ivan" + Byte(b));
  }
}

TEST_F(CodePage, NamesInEveryScriptReachThePageAsPlainLatin) {
  struct Row {
    const char* name;
    std::string utf8;
    std::string ansi;
  };
  // In the row with bytes FF and C3, FF is invalid anywhere and C3 lacks its second byte, so each
  // gives "?", while the "(" that follows is kept as an ordinary character. The cut sequence E2 82
  // counts as one error, but the overlong C0 AF as two.
  const Row rows[] = {
      // One run of each script, as ICU's Any-Latin; Latin-ASCII gives it.
      {"Vietnamese", "Nguyễn Thị Minh Khai", "Nguyen Thi Minh Khai"},
      {"Cyrillic", "Иванов Сергей", "Ivanov Sergej"},
      {"Greek", "Παπαδόπουλος", "Papadopoulos"},
      {"Han", "李小龙", "li xiao long"},
      {"Hebrew, in logical order", "כהן", "khn"},
      // The ayn comes out as U+02BF, which the page lacks.
      {"Arabic, in logical order", "محمد عبد الله", "mhmd ?bd allh"},
      {"Hangul", "김민준", "gimminjun"},
      {"Thai", "สมชาย", "smchay"},
      {"Japanese kanji", "亜", "ya"},
      {"Latin Extended-A", "Łódź Erdős Ștefan Țepeș",
       "L\xF3"
       "dz Erdos Stefan Tepes"},
      {"Latin Extended-B", "Ǻngström ǽ", "Angstr\xF6m ae"},
      {"ligature ij", "ĳs", "ijs"},
      // The Windows-1252 letters around a run stay as typed.
      {"page letter beside a foreign one", "Čapek Dvořák", "Capek Dvor\xE1k"},
      {"page letters around a script", "Müller-Иванов Ø", "M\xFCller-Ivanov \xD8"},
      {"a name of several scripts", "Nguyễn Thị 李", "Nguyen Thi li"},
      {"Cyrillic and Latin joined", "Иванов-Petrov", "Ivanov-Petrov"},
      // Decomposed input is composed first.
      {"decomposed acute composes to the page letter", "été", "\xE9t\xE9"},
      {"decomposed letter the page lacks", "Nguyễn", "Nguyen"},
      {"decomposed double acute", "ő", "o"},
      {"mark without composition: the letter stands for it", "x́", "x"},
      {"mark with no letter", "́a", "?a"},
      {"narrow no-break space groups thousands", "12 000",
       "12\xA0"
       "000"},
      // Nothing Latin to give: one "?" for each character seen.
      {"emoji", "a😀b", "a?b"},
      {"emoji sequences", "❤️ 👨‍👩‍👧 🇫🇷 👍🏽", "? ? ? ?"},
      {"isolates around right-to-left text draw nothing", "⁧محمد⁩ Ali", "mhmd Ali"},
      // Malformed UTF-8: each broken sequence is one "?", never dropped.
      {"malformed UTF-8", "a\xFF\xC3(b",
       "a??"
       "(b"},
      {"truncated sequence", "x\xE2\x82", "x?"},
      {"overlong encoding", "\xC0\xAF", "??"},
      {"malformed among Cyrillic", "Ива\xFFнов", "Iva?nov"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Utf8ToAnsi(r.utf8), r.ansi);
    // The windows hand over UTF-16: the same text gives the same bytes.
    const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(r.utf8);
    // The length is passed explicitly because the buffer of a UnicodeString need not end with a
    // zero.
    EXPECT_EQ(Utf16ToAnsi(std::u16string(wide.getBuffer(), static_cast<size_t>(wide.length()))), r.ansi);
  }
  // Each unpaired surrogate gives its own "?", whereas the valid pair on the next line is one
  // character and gives a single one.
  EXPECT_EQ(Utf16ToAnsi(u"Ł\xD800x\xDC00"), "L?x?");
  EXPECT_EQ(Utf16ToAnsi(u"\xD83D\xDE00"), "?");
  EXPECT_EQ(Utf16ToAnsi(u""), "");
  EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST_F(CodePage, WithoutATransliteratorWhatThePageLacksBecomesAQuestionMark) {
  // Rules that cannot be built, here an unknown transform and an unclosed set, give null instead
  // of an exception, and the conversion accepts null as "no transliterator".
  EXPECT_EQ(CreateLatinTransliterator(u"::No-Such-Transform;"), nullptr);
  EXPECT_EQ(CreateLatinTransliterator(u"a > [;"), nullptr);

  // Six Cyrillic letters give six marks, but the emoji gives one although it takes two UTF-16
  // units. The accented a is on the page and stays as byte E1.
  EXPECT_EQ(Utf16ToAnsiWith(u"Dvo\u0159\u00E1k \u0418\u0432\u0430\u043D\u043E\u0432 \U0001F600", nullptr),
            "Dvo?\xE1k ?????? ?");
  // Composition does not depend on the transliterator: "e" followed by U+0301 still becomes the
  // single byte E9.
  EXPECT_EQ(Utf16ToAnsiWith(u"Risque mod\u00E9r\u00E9, e\u0301", nullptr), "Risque mod\xE9r\xE9, \xE9");

  const std::unique_ptr<icu::Transliterator> latin = CreateLatinTransliterator();
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(Utf16ToAnsiWith(u"Dvo\u0159\u00E1k \u0418\u0432\u0430\u043D\u043E\u0432", latin.get()), "Dvor\xE1k Ivanov");
}

TEST_F(CodePage, ThreadsConvertingAtOnceShareOneTransliterator) {
  // Under CTest each test has a process of its own: the first use is concurrent here.
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::string& result : results)
    threads.emplace_back([&result] { result = Utf16ToAnsi(u"\u0418\u0432\u0430\u043D\u043E\u0432 \u674E"); });
  for (std::thread& t : threads) t.join();
  for (const std::string& result : results) EXPECT_EQ(result, "Ivanov li");
}

TEST_F(CodePage, ShiftJisDetectsAndConvertsDoubleByteCharacters) {
  SetAnsiCodePageForTesting(932);
  EXPECT_EQ(AnsiCodePage(), 932);
  EXPECT_TRUE(IsMultiByteCodePage());
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0x88));
  EXPECT_TRUE(IsDBCSLeadByte(0xE0));
  EXPECT_FALSE(IsDBCSLeadByte(0x41));
  EXPECT_FALSE(IsDBCSLeadByte(0xA1));  // half-width katakana is one byte

  // Three double-byte characters and one ASCII letter make 7 bytes. The last trail byte, 7B, is
  // also the ASCII code of "{", so the text can only be read correctly from its start, pair by
  // pair.
  const std::string ansi = Utf8ToAnsi("亜A日本");
  EXPECT_EQ(ansi,
            "\x88\x9F"
            "A"
            "\x93\xFA\x96\x7B");
  EXPECT_EQ(AnsiToUtf16(ansi), u"亜A日本");
  EXPECT_EQ(AnsiToUtf8(ansi), "亜A日本");
  // A lead byte at the very end has no trail byte.
  EXPECT_EQ(AnsiToUtf16("A\x88"), u"A?");
  // A lead byte followed by a byte that cannot trail: that byte is kept.
  EXPECT_EQ(AnsiToUtf16("\x88 x"), u"? x");
  // Fallbacks still apply on a double-byte page, Latin-1 letters included.
  EXPECT_EQ(Utf8ToAnsi("Łx"), "Lx");
  // Page 932 has no accented Latin letters, so they lose their accents here, while page 1252 keeps
  // the same text unchanged.
  EXPECT_EQ(Utf8ToAnsi("Risque modéré"), "Risque modere");
  EXPECT_EQ(Utf8ToAnsi("Œdème Ǻ"), "OEdeme A");
  EXPECT_EQ(Utf8ToAnsi("😀"), "?");
}

TEST_F(CodePage, GbkDetectsAndConvertsDoubleByteCharacters) {
  SetAnsiCodePageForTesting(936);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0xFE));
  EXPECT_FALSE(IsDBCSLeadByte(0x7F));
  const std::string ansi = Utf8ToAnsi("中文 ok");
  EXPECT_EQ(ansi, "\xD6\xD0\xCE\xC4 ok");
  EXPECT_EQ(AnsiToUtf16(ansi), u"中文 ok");
}

TEST_F(CodePage, RejectsOtherCodePagesAndKeepsTheCurrentOne) {
  SetAnsiCodePageForTesting(932);
  // 65001 is the number of UTF-8, which is not accepted as an ANSI page. The refusal must come
  // before any state changes, as the next line checks.
  EXPECT_THROW(SetAnsiCodePageForTesting(65001), Exception);
  EXPECT_EQ(AnsiCodePage(), 932);
  SetAnsiCodePageForTesting(1252);
  EXPECT_FALSE(IsMultiByteCodePage());
  // 0x88 was a lead byte under page 932; going back to 1252 must also replace the lead-byte rules,
  // not just the page number.
  EXPECT_FALSE(IsDBCSLeadByte(0x88));
  EXPECT_EQ(Utf8ToAnsi("亜"), "ya");
}
