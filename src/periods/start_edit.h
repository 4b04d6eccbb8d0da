// A person's edit of one period's start date: which edit the edit record
// keeps, the end of the period before, and the cascade of the later starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::periods {

// The earliest edit of the year shown since it was loaded or last committed,
// as the module checks of a closed ledger are told it: the grid row of the
// period (0 while none was edited), its start and end before and after.
struct EditRecord {
  int32_t changedRow = 0;
  platform::Date oldBegin;
  platform::Date oldEnd;
  platform::Date newBegin;
  platform::Date newEnd;
  friend bool operator==(const EditRecord&, const EditRecord&) = default;
};

// One cell of the start-date column as the grid holds it: the start's text
// and the end attached to it.
struct StartCell {
  std::string text;
  platform::Variant end;
};

// What an accepted edit changes.
struct StartEdit {
  platform::Date newDate;                   // the edited period's start, a day
  std::optional<platform::Date> priorEnd;   // the new end of the period before, when there is one
  std::vector<platform::Date> laterStarts;  // the starts of the periods after it, in order
  EditRecord record;                        // the edit record afterwards
};

// The edit of the start of grid row `row` (2 is the first period) in a column
// whose cells are `column` (rows 1 to RowCount, the header first) from
// `before`, the text when the edit began, to `typed`. Absent when the edit is
// refused and nothing may change: a text that is no date, a column whose
// values the edit depends on are no dates, or later starts past the last day
// a date can hold. A time typed with the date is dropped.
std::optional<StartEdit> EditStart(const std::vector<StartCell>& column, int32_t row, const std::string& typed,
                                   const std::string& before, const EditRecord& record);

// The start of the period `months` after an edited one that now starts on
// `newDate`. A start late in the month follows the month ends: the day after
// the month-shifted previous end, so a short month pushes it to the 1st. No
// start reaches `limit`, the first period's anniversary.
platform::Date CascadedStart(const platform::Date& newDate, int months, const platform::Date& limit);

// The starts of the `count` periods after one that now starts on `newDate`,
// in a year whose first period starts on `firstStart`.
std::vector<platform::Date> CascadePeriodDates(const platform::Date& newDate, int32_t count,
                                               const platform::Date& firstStart);

}  // namespace ostrel::periods
