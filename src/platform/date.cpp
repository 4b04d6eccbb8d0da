#include "platform/date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::platform {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr int64_t kSecondsPerDay = 86400;
constexpr sys_days kZeroDay = sys_days(std::chrono::year(1899) / std::chrono::December / 30);

// C++ division truncates toward zero, which would put moments before the zero date on the wrong
// day. One second before it, -1 / 86400 gives 0 with remainder -1, so the quotient is lowered to
// -1. `b` must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// With a positive divisor the result lies in 0..b-1: -1 against 86400 gives 86399, the last second
// of the day before.
int64_t FloorMod(int64_t a, int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// The serial rounded to whole seconds. Every calendar and clock part is read
// from this one value, so that a time stored as a fraction (never exact in
// binary) reads back as the second it was built from, and the day and the
// time always agree.
int64_t TotalSeconds(double serial) {
  return std::llround(serial * static_cast<double>(kSecondsPerDay));
}

// The fraction counts forward from midnight even for negative days: -21600 seconds become day -1
// plus 64800 seconds, serial -0.25.
Date FromSeconds(int64_t totalSeconds) {
  int64_t dayNumber = FloorDiv(totalSeconds, kSecondsPerDay);
  int64_t seconds = FloorMod(totalSeconds, kSecondsPerDay);
  return Date::FromSerial(static_cast<double>(dayNumber) +
                          static_cast<double>(seconds) / static_cast<double>(kSecondsPerDay));
}

year_month_day Ymd(const Date& date) {
  return year_month_day(kZeroDay + days(date.DayNumber()));
}

int64_t DayNumberOf(int year, int month, int day) {
  // Months roll into years first; the day then runs on from the 1st, which
  // covers both a day past the month's end and day 0 or below.
  int64_t monthIndex = static_cast<int64_t>(year) * 12 + (month - 1);
  // For year 2010, month 0 the index is 24119, which gives year 2009 and month 12.
  int y = static_cast<int>(FloorDiv(monthIndex, 12));
  auto m = static_cast<unsigned>(FloorMod(monthIndex, 12) + 1);
  sys_days first = sys_days(std::chrono::year(y) / std::chrono::month(m) / 1);
  return (first - kZeroDay).count() + (day - 1);
}

[[noreturn]] void ThrowNotADate(std::string_view text) {
  throw Error(kErrTypeMismatch, ErrorText("类型不匹配：\"%1\" 不是日期", {std::string(text)}));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads minDigits..maxDigits ASCII digits at `pos`.
bool ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits, std::size_t maxDigits, int& value) {
  // On failure `pos` may already have moved, so a caller that goes on to try another form has to
  // restore it.
  std::size_t start = pos;
  value = 0;
  while (pos < text.size() && pos - start < maxDigits && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  std::size_t count = pos - start;
  // A further digit beyond maxDigits makes the field too long.
  if (pos < text.size() && IsDigit(text[pos])) return false;
  return count >= minDigits;
}

// A person's IME left in full-width mode types U+FF10..U+FF19 for the digits
// and full-width forms of the separators and the blank; they mean the same
// as their ASCII forms. Everything else is kept as it is.
std::string FoldFullWidth(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xEF && i + 2 < text.size()) {
      // U+FF00..U+FF3F is EF BC 80..EF BC BF.
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const auto third = static_cast<unsigned char>(text[i + 2]);
      if (second == 0xBC && third >= 0x80 && third <= 0xBF) {
        // The third byte's offset from 0x80 is also the offset from the ASCII blank: EF BC 90
        // gives 0x20 + 0x10, the digit '0'.
        const char ascii = static_cast<char>(0x20 + (third - 0x80));
        if (IsDigit(ascii) || ascii == '-' || ascii == '/' || ascii == '.' || ascii == ':') {
          folded += ascii;
          // Two bytes here and one from the loop step over the whole three-byte sequence.
          i += 2;
          continue;
        }
      }
    } else if (byte == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               static_cast<unsigned char>(text[i + 2]) == 0x80) {
      folded += ' ';  // U+3000, the ideographic blank
      i += 2;
      continue;
    }
    folded += text[i];
  }
  return folded;
}

// Moves `pos` only on a match, so a failed try costs nothing. `pos` must not exceed the text's
// size, or substr throws; at the very end it yields an empty view and the match fails.
bool ReadLiteral(std::string_view text, std::size_t& pos, std::string_view literal) {
  if (text.substr(pos, literal.size()) != literal) return false;
  pos += literal.size();
  return true;
}

// The date part: "yyyy-M-d" with one of '-', '/', '.' twice, "yyyy年M月d日",
// or the eight digits "yyyyMMdd".
bool ReadDatePart(std::string_view text, std::size_t& pos, int& year, int& month, int& day) {
  const std::size_t start = pos;
  if (ReadNumber(text, pos, 8, 8, year)) {
    // Year still holds all eight digits here, so it is reduced last: 20240229 gives month 2, day
    // 29, then year 2024.
    month = (year / 100) % 100;
    day = year % 100;
    year /= 10000;
    return true;
  }
  pos = start;
  if (!ReadNumber(text, pos, 4, 4, year)) return false;
  if (ReadLiteral(text, pos, "年")) {
    return ReadNumber(text, pos, 1, 2, month) && ReadLiteral(text, pos, "月") && ReadNumber(text, pos, 1, 2, day) &&
           ReadLiteral(text, pos, "日");
  }
  if (pos >= text.size()) return false;
  const char separator = text[pos];
  if (separator != '-' && separator != '/' && separator != '.') return false;
  ++pos;
  if (!ReadNumber(text, pos, 1, 2, month)) return false;
  // Both separators must be the same character; "2024-1/5" is refused.
  if (pos >= text.size() || text[pos] != separator) return false;
  ++pos;
  return ReadNumber(text, pos, 1, 2, day);
}

std::optional<Date> Parse(std::string_view original) {
  const std::string trimmed = Trim(FoldFullWidth(original));
  std::string_view text = trimmed;
  std::size_t pos = 0;
  int year = 0;
  int month = 0;
  int day = 0;
  if (!ReadDatePart(text, pos, year, month, day)) return std::nullopt;

  int hour = 0;
  int minute = 0;
  int second = 0;
  if (pos < text.size()) {
    std::size_t blanks = pos;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos == blanks) return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, hour)) return std::nullopt;
    if (pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    if (!ReadNumber(text, pos, 2, 2, minute)) return std::nullopt;
    if (pos < text.size()) {
      if (text[pos] != ':') return std::nullopt;
      ++pos;
      if (!ReadNumber(text, pos, 2, 2, second)) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }

  if (!YearHoldsDates(year)) return std::nullopt;
  year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                     std::chrono::day(static_cast<unsigned>(day))};
  if (!ymd.ok()) return std::nullopt;
  return Date::FromYmdHms(year, month, day, hour, minute, second);
}

}  // namespace

Date Date::FromYmd(int year, int month, int day) {
  return Date::FromSerial(static_cast<double>(DayNumberOf(year, month, day)));
}

Date Date::FromYmdHms(int year, int month, int day, int hour, int minute, int second) {
  // Fields are not limited to their usual ranges: hour 25 lands at 01:00 on the next day.
  int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  return FromSeconds(DayNumberOf(year, month, day) * kSecondsPerDay + seconds);
}

Date Date::Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0. The day is the local one, at midnight.
  return FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int64_t Date::DayNumber() const {
  return FloorDiv(TotalSeconds(m_serial), kSecondsPerDay);
}

double Date::TimeFraction() const {
  // A whole second at midnight gives exactly 0.0, which HasTime relies on when it compares.
  return static_cast<double>(FloorMod(TotalSeconds(m_serial), kSecondsPerDay)) / static_cast<double>(kSecondsPerDay);
}

int Date::Year() const {
  return static_cast<int>(Ymd(*this).year());
}
int Date::Month() const {
  return static_cast<int>(static_cast<unsigned>(Ymd(*this).month()));
}
int Date::Day() const {
  return static_cast<int>(static_cast<unsigned>(Ymd(*this).day()));
}
int Date::Hour() const {
  return static_cast<int>(FloorMod(TotalSeconds(m_serial), kSecondsPerDay) / 3600);
}
int Date::Minute() const {
  // A day is a whole number of hours, so the day need not be removed first: 3725 seconds leave
  // 125, minute 2.
  return static_cast<int>(FloorMod(TotalSeconds(m_serial), 3600) / 60);
}
int Date::Second() const {
  return static_cast<int>(FloorMod(TotalSeconds(m_serial), 60));
}

Date Date::AddDays(int64_t count) const {
  // The result is on a whole second, so even adding 0 days drops any finer fraction of the serial.
  return FromSeconds(TotalSeconds(m_serial) + count * kSecondsPerDay);
}

Date Date::AddMonths(int months) const {
  year_month_day ymd = Ymd(*this);
  // Months are added from the 1st, which exists in every month; the original day is then capped at
  // the target's last. The cap is not undone by going back: 31 January plus one month, minus one
  // month, is not the 31st.
  year_month_day target = ymd.year() / ymd.month() / 1;
  target += std::chrono::months(months);
  std::chrono::year_month_day_last last(target.year(), std::chrono::month_day_last(target.month()));
  std::chrono::day day = ymd.day() < last.day() ? ymd.day() : last.day();
  int64_t dayNumber = (sys_days(target.year() / target.month() / day) - kZeroDay).count();
  int64_t seconds = FloorMod(TotalSeconds(m_serial), kSecondsPerDay);
  return FromSeconds(dayNumber * kSecondsPerDay + seconds);
}

int64_t DaysBetween(const Date& from, const Date& to) {
  // Negative when `to` is on an earlier day; 23:59 to 00:01 the next day counts as 1.
  return to.DayNumber() - from.DayNumber();
}

std::string DateToText(const Date& date) {
  char buffer[48];
  if (date.HasTime()) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %d:%02d:%02d", date.Year(), date.Month(), date.Day(),
                  date.Hour(), date.Minute(), date.Second());
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.Year(), date.Month(), date.Day());
  }
  return buffer;
}

std::string DateToDbText(const Date& date) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.Year(), date.Month(), date.Day(),
                date.Hour(), date.Minute(), date.Second());
  return buffer;
}

Date Anniversary(const Date& start) {
  return Date::FromYmd(start.Year() + 1, start.Month(), start.Day());
}

Date TextToDate(std::string_view text) {
  std::optional<Date> date = Parse(text);
  // Quotes the caller's text as given, before folding and trimming.
  if (!date) ThrowNotADate(text);
  return *date;
}

std::optional<Date> TryTextToDate(std::string_view text) noexcept {
  // An exception leaving a noexcept function would end the program, so a failed allocation is
  // reported like text that is no date.
  try {
    return Parse(text);
  } catch (...) {  // only allocation can fail here
    return std::nullopt;
  }
}

}  // namespace ostrel::platform
