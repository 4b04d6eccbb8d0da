#include "host/period_layout.h"

#include <cmath>
#include <string>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::host {

namespace {

constexpr const char* kSource = "Calvex.clsUpdate";
constexpr std::size_t kGroupLength = 8;

// A composed refusal, so that the dialog that shows it can put it in the
// person's language.
[[noreturn]] void Refuse(platform::ComposedText description) {
  throw platform::Error(platform::kErrInvalidCall, std::move(description), kSource);
}

platform::Date Midnight(const platform::Date& date) {
  return platform::Date::FromYmd(date.Year(), date.Month(), date.Day());
}

// The caller must have checked that all characters are digits; with at most four of them the value
// cannot overflow.
int DigitsValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

int32_t FiscalYear(double year) {
  if (!std::isfinite(year) || year != std::floor(year) || !platform::YearHoldsDates(static_cast<int64_t>(year))) {
    Refuse(platform::ErrorText("会计年度无效：%1", {platform::NumberToText(year)}));
  }
  return static_cast<int32_t>(year);
}

std::vector<platform::Date> CalendarMonthStarts(int32_t year) {
  std::vector<platform::Date> starts;
  for (int month = 1; month <= 12; ++month) starts.push_back(platform::Date::FromYmd(year, month, 1));
  return starts;
}

std::vector<platform::Date> ShiftByYears(const std::vector<platform::Date>& starts, int years) {
  std::vector<platform::Date> shifted;
  shifted.reserve(starts.size());
  for (const auto& start : starts) {
    // The test for day 28 below tells the two outcomes apart: 2008-02-29 moved by 1 arrives as
    // 2009-02-28 and is pushed to 1 March, while moved by 4 it stays 2012-02-29.
    platform::Date moved = start.AddYears(years);
    // Forward, 29 February becomes 1 March, where the anniversary of a year
    // starting on it falls: a 28 February would reach into the year moved from.
    if (years > 0 && start.Month() == 2 && start.Day() == 29 && moved.Day() == 28) moved = moved.AddDays(1);
    shifted.push_back(moved);
  }
  return shifted;
}

std::vector<PeriodRow> LayOutYear(int32_t year, const std::vector<platform::Date>& starts) {
  if (starts.empty() || starts.size() > static_cast<std::size_t>(kMaxPeriodsPerYear)) {
    Refuse(platform::ErrorText("会计年度 %1 的期间数无效：%2", {std::to_string(year), std::to_string(starts.size())}));
  }
  std::vector<platform::Date> days;
  days.reserve(starts.size());
  for (const auto& start : starts) days.push_back(Midnight(start));
  // The year closes where the next one would begin. Its last day must still
  // be a date that can be written: year 9999 ends on 9999-12-31 at the latest.
  const platform::Date close = platform::Anniversary(days.front());
  if (!platform::YearHoldsDates(close.AddDays(-1).Year())) {
    Refuse(platform::ErrorText("会计年度 %1 的最后一期将结束于 %2 之后，无法保存。请让该年的第一期提前开始。",
                               {std::to_string(year), "9999-12-31"}));
  }

  std::vector<PeriodRow> rows;
  rows.reserve(days.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    const platform::Date next = i + 1 < days.size() ? days[i + 1] : close;
    if (next <= days[i]) {
      if (i + 1 < days.size()) {
        Refuse(platform::ErrorText(
            "会计年度 %1 第%2期开始日期(%3)不晚于第%4期",
            {std::to_string(year), std::to_string(i + 2), platform::DateToText(next), std::to_string(i + 1)}));
      }
      Refuse(platform::ErrorText("会计年度 %1 的期间超过一年：最后一期开始于 %2",
                                 {std::to_string(year), platform::DateToText(days[i])}));
    }
    rows.push_back(PeriodRow{year, static_cast<int32_t>(i + 1), days[i], next.AddDays(-1)});
  }
  return rows;
}

std::vector<platform::Date> ParsePeriodDateList(std::string_view list) {
  if (list.empty() || list.size() % kGroupLength != 0) {
    Refuse(platform::ErrorText("期间日期串的长度不是8的倍数：%1", {std::string(list)}));
  }
  std::vector<platform::Date> starts;
  for (std::size_t pos = 0; pos < list.size(); pos += kGroupLength) {
    const std::string_view group = list.substr(pos, kGroupLength);
    for (char c : group) {
      if (c < '0' || c > '9') Refuse(platform::ErrorText("期间日期无效：%1", {std::string(group)}));
    }
    const int y = DigitsValue(group.substr(0, 4));
    const int m = DigitsValue(group.substr(4, 2));
    const int d = DigitsValue(group.substr(6, 2));
    // FromYmd rolls overflow forward; a real day is one that survives the trip.
    if (!platform::YearHoldsDates(y) || m < 1 || m > 12 || d < 1)
      Refuse(platform::ErrorText("期间日期无效：%1", {std::string(group)}));
    const platform::Date date = platform::Date::FromYmd(y, m, d);
    if (date.Year() != y || date.Month() != m || date.Day() != d)
      Refuse(platform::ErrorText("期间日期无效：%1", {std::string(group)}));
    starts.push_back(date);
  }
  return starts;
}

}  // namespace ostrel::host
