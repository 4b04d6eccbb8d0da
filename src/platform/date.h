// The platform's date value: days since 30 December 1899 with the time of day as
// a fraction. The zero date is that day at midnight. Calendar arithmetic goes
// through std::chrono so that month ends and leap years are right by
// construction.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

class Date {
 public:
  constexpr Date() = default;  // the zero date
  static Date FromSerial(double serial) {
    Date d;
    d.m_serial = serial;
    return d;
  }

  // Builds a date with overflow rolled forward: month 13 is January of the next
  // year, month 0 December of the year before, a day past the month's end runs
  // into the next month, day 0 is the last day of the month before.
  static Date FromYmd(int year, int month, int day);
  static Date FromYmdHms(int year, int month, int day, int hour, int minute, int second);
  static Date Today();

  double Serial() const { return m_serial; }
  int64_t DayNumber() const;    // whole days since the zero date (floor)
  double TimeFraction() const;  // 0 <= f < 1
  bool HasTime() const { return TimeFraction() != 0.0; }
  bool IsZero() const { return m_serial == 0.0; }

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;

  Date AddDays(int64_t days) const;
  // Keeps the day of the month, or takes the last day of a shorter target month:
  // 2009-01-31 + 1 month = 2009-02-28. The time of day is kept.
  Date AddMonths(int months) const;
  // 29 February + 1 year = 28 February.
  Date AddYears(int years) const { return AddMonths(years * 12); }

  friend auto operator<=>(const Date&, const Date&) = default;
  friend bool operator==(const Date&, const Date&) = default;

 private:
  double m_serial = 0.0;
};

// The years a date is written and read in: four digits, 0100 to 9999. The
// one range for every year the component loads, lays out and saves.
inline constexpr int32_t kFirstDateYear = 100;
inline constexpr int32_t kLastDateYear = 9999;
constexpr bool YearHoldsDates(int64_t year) {
  return year >= kFirstDateYear && year <= kLastDateYear;
}

// Whole days from `from` to `to` (calendar days, time of day ignored).
int64_t DaysBetween(const Date& from, const Date& to);

// The same month and day of the next year, at midnight, a day past the
// month's end rolling forward: 2008-02-29 gives 2009-03-01 (where AddYears(1)
// gives 2009-02-28). A year of periods begun on `start` ends the day before.
Date Anniversary(const Date& start);

// Short date format of the regional settings: "yyyy-MM-dd", followed by
// " H:mm:ss" only when the time is not midnight.
std::string DateToText(const Date& date);

// Database form "YYYY-MM-DD HH:MM:SS", always with the time.
std::string DateToDbText(const Date& date);

// Text to date under the regional settings. Accepts "yyyy-MM-dd", "yyyy-M-d"
// with '-', '/' or '.', "yyyy年M月d日" and the eight digits "yyyyMMdd", each
// optionally followed by blanks and "H:mm" or "H:mm:ss"; the database's
// "YYYY-MM-DD HH:MM:SS" is one of those forms. Full-width digits, separators
// and blanks (U+FF10..U+FF19, U+FF0D, U+FF0F, U+FF0E, U+FF1A, U+3000) count
// as their ASCII forms. Leading and trailing blanks are ignored. The year has
// four digits (0100 to 9999); the month and day must name a real day.
// Anything else fails with kErrTypeMismatch and a description that quotes the
// text. The dialog, its grid and the scripted driver all convert through here.
Date TextToDate(std::string_view text);
std::optional<Date> TryTextToDate(std::string_view text) noexcept;

}  // namespace ostrel::platform
