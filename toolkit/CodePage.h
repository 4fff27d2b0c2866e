#pragma once
// The ANSI code page: Windows-1252 unless a test selects a double-byte one
// (932 or 936, converted through iconv).

#include <cstdint>
#include <string>
#include <string_view>

namespace kestravo::toolkit {

int AnsiCodePage();
// Accepts 1252, 932 and 936; anything else raises Exception.
void SetAnsiCodePageForTesting(int codePage);

bool IsMultiByteCodePage();
// True when the byte starts a double-byte character of the current code page.
bool IsDBCSLeadByte(uint8_t byte);

// Conversions into the code page. The text is composed first; every character
// the page holds is kept, each run of characters it lacks becomes plain Latin
// ("Dvořák" -> "Dvorák", "Иванов" -> "Ivanov"), and what still has no place on
// the page (an emoji) becomes "?". Malformed input is one "?" per broken sequence.
std::string Utf8ToAnsi(std::string_view utf8);
std::string Utf16ToAnsi(std::u16string_view utf16);
// Conversions out of the code page.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace kestravo::toolkit
