#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/error.h"

namespace ostrel::platform {

namespace {

constexpr char kBlank = ' ';

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
  throw Error(kErrTypeMismatch, ErrorText("类型不匹配：\"%1\" 不是数字", {std::string(text)}));
}

}  // namespace

std::string LTrim(std::string_view text) {
  std::size_t start = text.find_first_not_of(kBlank);
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string RTrim(std::string_view text) {
  std::size_t end = text.find_last_not_of(kBlank);
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) {
  std::size_t start = text.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(kBlank);
  // For "  a b " start is 2 and end is 4, so 3 characters are kept: "a b".
  return std::string(text.substr(start, end - start + 1));
}

std::string ToUpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

std::string ToLowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerAscii(c);
  return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::size_t FindNoCase(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  // An empty needle matches at position 0, even in an empty haystack. Positions count bytes, not
  // characters.
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (EqualsNoCase(haystack.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

// Has to stay a strict ordering, since std::map takes two keys as equal when neither sorts before
// the other: "AB" and "ab" are one key, and "ab" sorts before "abc".
bool NoCaseLess::operator()(std::string_view a, std::string_view b) const {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes from 128 up sort after ASCII also where char is signed.
    auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// Exponents are not read: "1e5" gives 1. For " -12.5kg" start is 1 and the scan stops at 6, so
// "-12.5" is converted.
double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == kBlank) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digitsStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  bool hasDigits = i > digitsStart;
  if (i < text.size() && text[i] == '.') {
    std::size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    hasDigits = hasDigits || i > fractionStart;
  }
  if (!hasDigits) return 0.0;
  // from_chars refuses a leading '+'; skip it, the value is the same.
  std::size_t from = (text[start] == '+') ? start + 1 : start;
  double value = 0.0;
  std::from_chars(text.data() + from, text.data() + i, value);
  return value;
}

double ToDouble(std::string_view text) {
  std::string trimmed = Trim(text);
  if (trimmed.empty()) ThrowNotANumber(text);
  const char* first = trimmed.data();
  const char* last = trimmed.data() + trimmed.size();
  // One optional sign, then a digit or the decimal point: this keeps out
  // "inf", "nan" and a second sign, which from_chars would take.
  const char* body = (*first == '+' || *first == '-') ? first + 1 : first;
  // The test for a lone sign comes first, because body then points at the end and must not be
  // read.
  if (body == last || !(IsDigit(*body) || *body == '.')) ThrowNotANumber(text);
  if (*first == '+') ++first;  // from_chars refuses a leading '+'
  double value = 0.0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    throw Error(kErrOverflow, ErrorText("溢出：\"%1\"", {std::string(text)}));
  }
  // The number must reach the end of the trimmed text: for "12a" from_chars succeeds but stops at
  // the "a".
  if (ec != std::errc() || end != last) ThrowNotANumber(text);
  return value;
}

int32_t RoundToInt32(double value) {
  // NaN has to be caught here: it compares false with both limits below and would reach the cast.
  if (std::isnan(value)) throw Error(kErrOverflow, "溢出");
  // Half to even by hand, so that the result does not hang on the floating-point rounding mode.
  double below = std::floor(value);
  // 2.5 has below 2 and rest 0.5, and 2 is even, so it gives 2; 3.5 gives 4. For -2.5 below is -3,
  // which is odd, so the result is -2.
  double rest = value - below;
  double rounded = rest < 0.5 ? below : rest > 0.5 ? below + 1.0 : (std::fmod(below, 2.0) == 0.0 ? below : below + 1.0);
  // Tested after rounding and before the cast, which is undefined outside the range. 2147483647.4
  // rounds down and passes; 2147483647.5 rounds up to 2147483648 and fails.
  if (rounded < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    throw Error(kErrOverflow, ErrorText("溢出：%1", {NumberToText(value)}));
  }
  return static_cast<int32_t>(rounded);
}

int32_t ToInt32(std::string_view text) {
  return RoundToInt32(ToDouble(text));
}

std::string NumberToText(double value) {
  if (value == 0.0) return "0";  // also for -0.0
  char buffer[64];
  // Without a format argument to_chars writes the shortest text that reads back as the same value,
  // in scientific form where that is shorter: 1e+20.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace ostrel::platform
