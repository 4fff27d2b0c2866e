#pragma once
// The transliteration behind Utf16ToAnsi and Utf8ToAnsi, open so that the
// conversion can run with another transliterator or none at all.

#include <unicode/translit.h>

#include <memory>
#include <string>
#include <string_view>

namespace kestravo::toolkit {

// Any script to Latin, then Latin to plain letters. Latin-ASCII leaves the
// narrow no-break space alone, yet it groups thousands in French: it becomes
// the no-break space the page has.
inline constexpr std::u16string_view kLatinTransliterationRules = u"::Any-Latin; ::Latin-ASCII; \\u202F > \\u00A0;";

// Null when ICU cannot build it (rules it rejects, data missing).
std::unique_ptr<icu::Transliterator> CreateLatinTransliterator(std::u16string_view rules = kLatinTransliterationRules);

// Utf16ToAnsi with the given transliterator; with none, every character the
// page lacks becomes "?".
std::string Utf16ToAnsiWith(std::u16string_view utf16, const icu::Transliterator* latin);

}  // namespace kestravo::toolkit
