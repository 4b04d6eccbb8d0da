// The repair of stored periods that the dialog cannot open: a start or end
// that is no date keeps a year from loading, so the person cannot enter its
// dates again there. A missing date is repaired only where the stored
// neighbours determine it, and nothing else is changed:
//
//  - within a year every period ends the day before the next one starts, so a
//    start is the day after the end of the period before it, and an end is
//    the day before the start of the period after it;
//  - at a year's edges, where years may leave a gap, two witnesses may speak:
//    the adjacent year (a first start the day after the last end of the year
//    before, a last end the day before the first start of the year after)
//    and the year's own layout (the last period ends the day before the
//    anniversary of the first start, as every year is laid out). The date is
//    taken when the witnesses there are agree, and refused when they differ
//    (a gap or an overlap: which side is wrong, only the person knows).
//
// A date repaired is a witness as a stored one is, so that the repair reaches
// what a chain of neighbours determines and, run again, finds nothing more to
// do. A date is kept only when rules 1 and 2 (periods/invariants.h) find
// nothing new with it; a row whose year or period number is missing or out
// of range cannot be placed among neighbours and is refused as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "periods/account_set_state.h"
#include "periods/invariants.h"
#include "platform/date.h"

namespace ostrel::periods {

enum class RepairedField { Start, End };

// What determined a repaired date.
enum class RepairWitness {
  PreviousEnd,          // the day after the end of the period before, same year
  NextStart,            // the day before the start of the period after, same year
  YearBefore,           // the day after the last end of the year before
  YearAfter,            // the day before the first start of the year after
  YearLayout,           // the year's layout: last end = the first start's anniversary - 1 day
  YearBeforeAndLayout,  // both of the year's witnesses, agreeing
  YearAfterAndLayout,
};

struct RepairChange {
  int32_t year = 0;
  int32_t period = 0;
  RepairedField field = RepairedField::Start;
  platform::Date date;     // midnight of the day determined
  platform::Date witness;  // the date it was derived from (stored, or repaired before it)
  RepairWitness by = RepairWitness::PreviousEnd;

  friend bool operator==(const RepairChange&, const RepairChange&) = default;
};

// Why a missing date, or a row, is left as it is.
enum class RepairRefusal {
  NoYear,            // the row has no year: it belongs to no year's periods
  NoPeriod,          // the row has no period number
  YearOutOfRange,    // the year lies outside 100..9999
  NotNumbered,       // the year's periods are not numbered 1..n: no row's neighbours are known
  NeighbourMissing,  // the neighbour's date is missing too (an end and the next start: the day between is unknown)
  NoWitness,         // a year's edge with neither an adjacent year nor the other edge to tell
  WitnessesDiffer,   // the adjacent year and the year's layout give different dates
  Ambiguous,         // the layout fits two days (a year from 29 February or 1 March), and no adjacent year tells
  BreaksRule,        // the date determined would break rule 1 or 2 (see `conflict`)
};

struct RepairRefused {
  std::optional<int32_t> year;
  std::optional<int32_t> period;
  std::optional<RepairedField> field;   // none for a refusal of the whole row
  std::optional<platform::Date> start;  // the row as stored
  std::optional<platform::Date> end;
  RepairRefusal why = RepairRefusal::NoWitness;
  // WitnessesDiffer: the adjacent year's date and the layout's; BreaksRule:
  // the date determined.
  std::optional<platform::Date> first;
  std::optional<platform::Date> second;
  std::optional<Finding> conflict;  // BreaksRule: the first finding the date would add

  friend bool operator==(const RepairRefused&, const RepairRefused&) = default;
};

struct RepairPlan {
  std::vector<RepairChange> changes;   // by year, period, start before end
  std::vector<RepairRefused> refused;  // in the stored rows' year and period order
  bool Empty() const { return changes.empty() && refused.empty(); }
};

RepairPlan PlanRepair(const std::vector<StoredPeriod>& periods);

// Whether a finding of the checker is one of a row that keeps the dialog from
// loading its year (a start or end that is no date, a row without a year or
// period number, a year outside 100..9999): the findings this repair takes
// up, repairing or refusing each.
bool KeepsYearFromLoading(const Finding& finding);

// The rows with the plan's dates written in.
std::vector<StoredPeriod> ApplyRepair(std::vector<StoredPeriod> periods, const std::vector<RepairChange>& changes);

// The findings of rules 1 and 2 in `after` that `before` did not have, where a
// finding counts as the same when it is of the same rule, row and kind, its
// dates aside: a date repaired changes the dates a finding quotes, not the
// problem it names.
std::vector<Finding> DateFindingsAdded(const std::vector<StoredPeriod>& before, const std::vector<StoredPeriod>& after);

}  // namespace ostrel::periods
