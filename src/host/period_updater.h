// "Calvex.clsUpdate": the host's period updater in its least real form, working
// on the account set's database named by the connection string it is given.
// Every call opens its own connection and makes all of its writes in one
// transaction.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

class PeriodUpdater : public contracts::IPeriodUpdater {
 public:
  // An empty list replaces the periods of `year` in t_PeriodDate by the twelve
  // calendar months. A PeriodDateList fills the work table PeriodDate (a
  // leftover one is dropped first) with every year of t_PeriodDate but `year`,
  // and `year` laid out from the list; t_PeriodDate itself is not touched.
  // Refuses with kErrUpdaterRefusal, the description being the start date of
  // the previous year's last period, when the list's first start lies before
  // it. Otherwise refuses a year that would overlap a stored neighbour:
  // kErrUpdaterOverlapsPrevious when the first start is on or before the last
  // end of the nearest stored year before it, kErrUpdaterOverlapsNext when the
  // last end is on or after the first start of the nearest stored year after
  // it; the description is "OWN-DATE OTHER-YEAR OTHER-DATE" (short date
  // format, one blank between). A neighbour whose boundary date (the last
  // end before, the first start after) is Null or no date refuses with
  // kErrUpdaterBoundaryUnreadable, a description naming that year and
  // period. The list is left as it is.
  void ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) override;

  // A year without periods gets the layout of the nearest stored year (the
  // earlier one on a tie) moved by whole years, or the calendar months when no
  // year is stored. A layout that would overlap a stored neighbour is refused
  // (or next to a neighbour whose boundary cannot be read) as
  // ModifyPeriodDate refuses it, and nothing is added. A year that has
  // periods is left alone. `year` is not changed.
  void AddDate(std::string& connectString, int32_t& year) override;
};

}  // namespace ostrel::host
