/*
 * Derives the steps of a save from three flags, without any reading or writing of its own.
 */
#include "periods/save_plan.h"

namespace ostrel::periods {

SavePlan PlanSave(bool gridHasPeriods, bool datesDiffer, bool closed) {
  SavePlan plan;
  plan.refuseEmptyGrid = !gridHasPeriods;
  // A closed ledger with unchanged dates gets false here and in both write flags, so there is
  // nothing to compare.
  plan.compareWithStored = SaveWrites(datesDiffer, closed);
  plan.checkStartYear = !closed;
  plan.commitPeriods = datesDiffer;
  plan.writeLedgerEntries = !closed;
  return plan;
}

bool SaveWrites(bool periodsCommitted, bool closed) {
  return periodsCommitted || !closed;
}

bool StartsAreValidated(bool closed, bool byMonth) {
  return closed || !byMonth;
}

bool LedgerIsClosed(const std::string& closedEntry) {
  return closedEntry == "1";
}

}  // namespace ostrel::periods
