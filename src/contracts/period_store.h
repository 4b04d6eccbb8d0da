// The dialog's reads of the account set, answered as typed rows: the year
// tree (the last stored year, whether any is stored, the years listed from
// one on, whether a year is stored), the load of a year's periods, the
// starts that describe the start year, the ledger's profile entries and the
// rows of the lost-update baseline, and whether the journal holds an entry.
// The statements are the dialog's own, kept as its design writes them; a
// failure of one passes on as the engine reports it, and a stored value that
// is not of its kind fails where the dialog used to read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/account_snapshot.h"
#include "contracts/database.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::contracts {

// A stored period as the grid shows it: its number as stored (any value
// but Null) and its two dates.
struct YearPeriodRow {
  platform::Variant number;
  platform::Date start;
  platform::Date end;
};

class PeriodStore {
 public:
  explicit PeriodStore(Connection& connection) : m_connection(&connection) {}

  // The greatest stored FYear, Null when none is stored.
  platform::Variant LastStoredYear();
  // Whether any row has a year; the first such row answers it.
  bool AnyYearStored();
  // Whether `year` has a stored period; the first row answers it.
  bool YearStored(int32_t year);
  // The distinct stored years from `year` on, rising, at most `limit`, each
  // as its text without surrounding blanks.
  std::vector<std::string> YearsFrom(int32_t year, int limit);

  // The periods of `year` by period number. A Null number and a start or end
  // that is no date fail (invalid use of Null, type mismatch).
  std::vector<YearPeriodRow> YearPeriods(int32_t year);
  // The stored starts of `year` by period number; one that is no date fails.
  std::vector<platform::Date> YearStarts(int32_t year);

  // The value of a profile entry, by the statement the checker reads it with
  // (kProfileEntryQuery): nullopt when the entry is not stored, the value of
  // the first row otherwise (Null included).
  std::optional<platform::Variant> ProfileValue(const std::string& category, const std::string& key);

  // Whether the save journal holds the entry `entryId`: a save whose COMMIT
  // got no answer wrote it in its own transaction, so found, it was stored.
  bool JournalHolds(int64_t entryId);

  // What the lost-update baseline compares: the rows of `years` and, with
  // `profile`, the entries of the categories a save writes.
  AccountSnapshot BaselineRows(std::vector<int32_t> years, bool profile);

 private:
  Connection* m_connection;
};

}  // namespace ostrel::contracts
