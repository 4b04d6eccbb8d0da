#include "periods/start_edit.h"

namespace ostrel::periods {

namespace {

using platform::Date;

Date DayOf(const Date& date) {
  return Date::FromYmd(date.Year(), date.Month(), date.Day());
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

std::optional<StartEdit> EditStart(const ShownYear& year, int32_t period, const std::string& typed,
                                   const std::string& before) {
  const int32_t count = year.Count();
  if (period < 1 || period > count) return std::nullopt;
  // Every value the edit depends on is read before anything is decided.
  const std::optional<Date> typedDate = platform::TryTextToDate(typed);
  if (!typedDate) return std::nullopt;
  const Date newDate = DayOf(*typedDate);
  const std::optional<Date> oldDate = platform::TryTextToDate(before);
  if (!oldDate) return std::nullopt;

  // The cascade's limit moves with the first period.
  const Date firstStart = period == 1 ? newDate : year.Period(1).start;
  // A cascade whose later starts would pass the last day a date can hold is
  // refused like a text that is no date; the starts rise, so the last tells.
  if (count > period && CascadedStart(newDate, count - period, firstStart.AddYears(1)) > kLastDate) {
    return std::nullopt;
  }

  const EditRecord& record = year.Record();
  const bool changed = DayOf(*oldDate) != newDate;
  StartEdit edit{newDate, std::nullopt, {}, record};
  if (changed && (record.period == 0 || record.period >= period)) {
    const ShownPeriod& edited = year.Period(period);
    // An end never written (a period a layout added) is the zero date, as the
    // legacy conversion of an empty value was.
    const Date oldEnd = edited.end.value_or(Date());
    edit.record = {period, edited.start, oldEnd, newDate, oldEnd};
  } else if (changed && period == record.period + 1) {
    // The recorded period is the one before: it now ends the day before.
    edit.record.newEnd = newDate.AddDays(-1);
  }
  if (changed && period > 1) edit.priorEnd = newDate.AddDays(-1);
  if (count > period) edit.laterStarts = CascadePeriodDates(newDate, count - period, firstStart);
  return edit;
}

}  // namespace ostrel::periods
