// The year the dialog shows, as typed data: its periods (number, start and the
// end attached to the start), its layout, the record of the earliest edit and
// the starts as last loaded or saved, against which unsaved changes are found.
// Periods are addressed by number, 1 the first; which grid row shows one is
// the dialog's business.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "periods/layouts.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::periods {

struct ShownPeriod {
  platform::Variant number;  // as shown: the stored period number, or the one a layout gave
  platform::Date start;
  // The end attached to the start: the stored end or an edit's; none for a
  // period a layout added, which the edit record reads as the zero date.
  std::optional<platform::Date> end;
};

// The earliest edit of the year shown since it was loaded or last committed,
// as the module checks of a closed ledger are told it: the period (0 while
// none was edited), its start and end before and after.
struct EditRecord {
  int32_t period = 0;
  platform::Date oldBegin;
  platform::Date oldEnd;
  platform::Date newBegin;
  platform::Date newEnd;
  friend bool operator==(const EditRecord&, const EditRecord&) = default;
};

// What an accepted edit of one period's start changes (periods/start_edit.h).
struct StartEdit {
  platform::Date newDate;                   // the edited period's start, a day
  std::optional<platform::Date> priorEnd;   // the new end of the period before, when there is one
  std::vector<platform::Date> laterStarts;  // the starts of the periods after it, in order
  EditRecord record;                        // the edit record afterwards
};

class ShownYear {
 public:
  // No year: no periods, nothing saved, nothing edited.
  ShownYear() = default;
  // A year as its load read it, which counts as saved and unedited.
  ShownYear(int32_t year, std::vector<ShownPeriod> periods, bool calendarMonths);

  int32_t Year() const { return m_year; }
  int32_t Count() const { return static_cast<int32_t>(m_periods.size()); }
  const std::vector<ShownPeriod>& Periods() const { return m_periods; }
  // Outside 1..Count: kErrSubscript, as the grid answers for a row it lacks.
  const ShownPeriod& Period(int32_t period) const;
  std::vector<platform::Date> Starts() const;

  // 12, 13 or calendar months, as the layout controls show it.
  StoredLayout Layout() const { return LayoutOfStored(Count(), m_calendarMonths); }
  bool CalendarMonths() const { return m_calendarMonths; }
  void SetCalendarMonths(bool calendarMonths) { m_calendarMonths = calendarMonths; }
  // A layout's start dates: the periods are numbered 1 to starts.size(), those
  // that remain keep their ends and those added carry none.
  void LayOut(const std::vector<platform::Date>& starts);

  const EditRecord& Record() const { return m_record; }
  // The module checks may write the record's dates (they take them by reference).
  void SetRecord(const EditRecord& record) { m_record = record; }
  void ClearRecord() { m_record = {}; }
  // An accepted edit of `period` (periods::EditStart's answer).
  void Take(int32_t period, const StartEdit& edit);

  // The starts as last loaded or saved. A save that wrote the periods takes
  // the starts shown as saved (MarkSaved); one that did not go through puts
  // back what it found (SetSavedStarts).
  const std::vector<platform::Date>& SavedStarts() const { return m_savedStarts; }
  void SetSavedStarts(std::vector<platform::Date> starts) { m_savedStarts = std::move(starts); }
  void MarkSaved() { m_savedStarts = Starts(); }
  // Whether a start differs, by its day, from the saved ones, or the number of
  // periods does: the time of day a stored start may carry is no change.
  bool IsDirty() const;

 private:
  int32_t m_year = 0;
  std::vector<ShownPeriod> m_periods;
  bool m_calendarMonths = false;
  EditRecord m_record;
  std::vector<platform::Date> m_savedStarts;
};

}  // namespace ostrel::periods
