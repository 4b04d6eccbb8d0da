// What a save does, step by step, decided from what the dialog shows before
// anything is read or written. The dialog carries the plan out in this order
// inside one transaction and stops at the first refusal.
#pragma once

#include <string>

namespace ostrel::periods {

struct SavePlan {
  // An empty grid shows no year: the ledger's entries would describe no
  // periods at all, so the save is refused first.
  bool refuseEmptyGrid = false;
  // No lost update: what the save would replace must still be stored as the
  // dialog last saw it.
  bool compareWithStored = false;
  // An open ledger's entries must describe the start year.
  bool checkStartYear = false;
  // The dates shown differ from those last loaded or saved: they are
  // validated and committed.
  bool commitPeriods = false;
  // An open ledger's profile entries and the balance check column are
  // written every time.
  bool writeLedgerEntries = false;
};

// `gridHasPeriods`: the grid shows a year's periods; `datesDiffer`: they
// differ from what was last loaded or saved; `closed`: the ledger is closed.
SavePlan PlanSave(bool gridHasPeriods, bool datesDiffer, bool closed);

// A save writes something, and so counts as a save (and gets a journal
// entry), when the periods were committed or the ledger is open.
bool SaveWrites(bool periodsCommitted, bool closed);

// The start dates are validated before a commit unless calendar months of an
// open ledger wrote them.
bool StartsAreValidated(bool closed, bool byMonth);

// The ledger is closed only by the entry "1".
bool LedgerIsClosed(const std::string& closedEntry);

}  // namespace ostrel::periods
