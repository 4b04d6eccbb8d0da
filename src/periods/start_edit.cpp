#include "periods/start_edit.h"

#include <variant>

namespace ostrel::periods {

namespace {

using platform::Date;
using platform::Variant;

Date DayOf(const Date& date) {
  return Date::FromYmd(date.Year(), date.Month(), date.Day());
}

std::optional<Date> DateOfText(const std::string& text) {
  return platform::TryTextToDate(text);
}

// The end date attached to a start. An end never written (a row a layout
// change added) reads as the zero date, as the legacy conversion of an empty
// value did; Null, a Boolean or a text that is no date is not a date.
std::optional<Date> DateOfData(const Variant& data) {
  const auto& value = data.Value();
  if (std::holds_alternative<Date>(value)) return std::get<Date>(value);
  if (std::holds_alternative<platform::EmptyValue>(value)) return Date();
  if (std::holds_alternative<std::string>(value)) return DateOfText(std::get<std::string>(value));
  if (std::holds_alternative<double>(value)) return Date::FromSerial(std::get<double>(value));
  if (std::holds_alternative<int32_t>(value)) return Date::FromSerial(std::get<int32_t>(value));
  if (std::holds_alternative<int16_t>(value)) return Date::FromSerial(std::get<int16_t>(value));
  return std::nullopt;
}

// The last day a date can hold.
const Date kLastDate = Date::FromYmd(9999, 12, 31);

}  // namespace

Date CascadedStart(const Date& newDate, int months, const Date& limit) {
  const Date start = newDate.Day() > 28 ? newDate.AddDays(-1).AddMonths(months).AddDays(1) : newDate.AddMonths(months);
  return start >= limit ? limit.AddDays(-1) : start;
}

std::vector<Date> CascadePeriodDates(const Date& newDate, int32_t count, const Date& firstStart) {
  // No later period may start on or after the first period's anniversary.
  const Date limit = firstStart.AddYears(1);
  std::vector<Date> starts;
  for (int32_t k = 1; k <= count; ++k) starts.push_back(CascadedStart(newDate, k, limit));
  return starts;
}

std::optional<StartEdit> EditStart(const std::vector<StartCell>& column, int32_t row, const std::string& typed,
                                   const std::string& before, const EditRecord& record) {
  const auto cell = [&column](int32_t r) -> const StartCell& { return column.at(static_cast<std::size_t>(r - 1)); };

  // Every value the edit depends on is read before anything is decided.
  const std::optional<Date> typedDate = DateOfText(typed);
  if (!typedDate) return std::nullopt;
  const Date newDate = DayOf(*typedDate);
  const std::optional<Date> oldDate = DateOfText(before);
  if (!oldDate) return std::nullopt;

  const std::optional<Date> firstStart = row == 2 ? newDate : DateOfText(cell(2).text);
  if (!firstStart) return std::nullopt;  // the cascade's limit
  // A cascade whose later starts would pass the last day a date can hold is
  // refused like a text that is no date; the starts rise, so the last tells.
  const auto rows = static_cast<int32_t>(column.size());
  if (rows > row && CascadedStart(newDate, rows - row, firstStart->AddYears(1)) > kLastDate) return std::nullopt;

  const bool changed = DayOf(*oldDate) != newDate;
  const bool recorded = changed && (record.changedRow == 0 || record.changedRow >= row);
  const bool followsRecord = changed && !recorded && row == record.changedRow + 1;

  StartEdit edit{newDate, std::nullopt, {}, record};
  if (recorded) {
    const std::optional<Date> oldBegin = DateOfText(cell(row).text);
    const std::optional<Date> oldEnd = DateOfData(cell(row).end);
    if (!oldBegin || !oldEnd) return std::nullopt;
    edit.record = {row, *oldBegin, *oldEnd, newDate, *oldEnd};
  } else if (followsRecord) {
    // The recorded period is the one before this row: its end becomes the day
    // before the new start.
    const std::optional<Date> recordedNewEnd =
        row > 2 ? std::optional<Date>(newDate.AddDays(-1)) : DateOfData(cell(record.changedRow).end);
    if (!recordedNewEnd) return std::nullopt;
    edit.record.newEnd = *recordedNewEnd;
  }
  if (changed && row > 2) edit.priorEnd = newDate.AddDays(-1);
  if (rows > row) edit.laterStarts = CascadePeriodDates(newDate, rows - row, *firstStart);
  return edit;
}

}  // namespace ostrel::periods
