#pragma once
// The text forms of a file: literal strings escaped, hexadecimal strings,
// escaped names, and the code-page questions they depend on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestravo::pdf {

// A literal string's bytes: the parentheses, the backslash and the control
// bytes that have a letter (\r \n \t \b \f) take a backslash, all others stay.
std::string EscapeText(std::string_view text);
// Appends EscapeText of the text.
void AppendEscapedText(std::string& out, std::string_view text);
// Room WriteEscapedText needs for a text of that size (its worst case and a
// little more, written past the end and not counted).
constexpr size_t EscapedTextRoom(size_t size) { return 2 * size + 16; }
// EscapeText of the text written at out (EscapedTextRoom bytes); returns the end.
char* WriteEscapedText(char* out, std::string_view text);

std::string TextToHex(std::string_view text);
std::string TextToUnicodeHex(std::string_view text);
std::string UnicodeHeader();
bool ContainsMultiByte(std::string_view text);
int32_t CharacterCount(std::string_view text);

// Raises the null-byte error of TPdfName for a value a name cannot hold.
void CheckNameValue(std::string_view value);
// True when no byte of the name needs the #xx form.
bool IsPlainName(std::string_view value);
// Appends "/" and the name escaped as TPdfName writes it (the value is checked
// as TPdfName checks it).
void AppendName(std::string& out, std::string_view value);

}  // namespace kestravo::pdf
