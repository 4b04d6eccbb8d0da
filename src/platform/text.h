// Text helpers with the legacy runtime's meaning: Trim removes the blank
// U+0020 only (tabs and line breaks stay), keys compare without regard to
// ASCII case. Texts are UTF-8 throughout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Position of `needle` in `haystack` compared without regard to ASCII case.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle);

struct NoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// The value of the leading number of a text, as the legacy Val() reads it:
// leading blanks skipped, an optional sign, digits with an optional fraction;
// 0 when there is none. " 2009abc" gives 2009.
double LeadingNumber(std::string_view text);

// Strict conversions: the whole text (blanks around it allowed) must be a
// number. Fail with kErrTypeMismatch quoting the text; a value outside the
// 32-bit range fails with kErrOverflow.
double ToDouble(std::string_view text);
int32_t ToInt32(std::string_view text);  // fractions round half to even

// Rounds half to even into the 32-bit range (kErrOverflow outside it).
int32_t RoundToInt32(double value);

// The length of the valid UTF-8 sequence at `at` (no overlong forms, no
// surrogates, nothing beyond U+10FFFF), 0 when none begins there. Texts from
// a host or a database need not be UTF-8: a user name from a GBK locale.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);
bool IsValidUtf8(std::string_view text);

// Shortest text of a number: 2009, not 2009.0; 0.5 stays 0.5.
std::string NumberToText(double value);

}  // namespace ostrel::platform
