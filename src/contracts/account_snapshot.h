// The one reader of what an account set stores of its calendar and ledger:
// the rows of t_PeriodDate, the profile entries of t_SystemProfile, the
// ledger's entries as the dialog reads them and ICBal's check column. The
// save's lost-update baseline, its journal, its gate, the dry run, the
// entry of a year a start-year step adds and `check` each ask it for what
// they compare or judge, and take the values as stored (Variants, Nulls and
// all) to read them their own way.
//
// A request is either every stored row (`check`, the dry run) or bounded by
// what a save can change: the years asked for, every year before a given one
// (those a commit deletes), and the nearest stored years on either side.
// A bounded read sends the same statements however many years are stored:
// each read of t_PeriodDate is by year (a range of the table's key), an
// aggregate the engine answers from that key, or the probe of period 13,
// which the index on FPeriod answers (contracts/period_number_index.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "contracts/database.h"
#include "contracts/dialect.h"
#include "periods/account_set_state.h"
#include "platform/variant.h"

namespace ostrel::contracts {

// The statement by which the dialog and the checker read a profile entry
// ("select ... where FCategory=? and FKey=?", the value first): with
// duplicate rows of one entry, an account set made without the key, both take
// the first row this statement answers.
inline constexpr const char* kProfileEntryQuery =
    "select FValue,FReadonly from t_SystemProfile where FCategory=? and FKey=?";

// One row of t_PeriodDate as the engine answers it.
struct SnapshotPeriod {
  platform::Variant year;
  platform::Variant period;
  platform::Variant start;
  platform::Variant end;
};

// One row of t_SystemProfile as the engine answers it.
struct SnapshotProfileEntry {
  platform::Variant category;
  platform::Variant key;
  platform::Variant value;
};

// Which rows of t_SystemProfile a snapshot holds.
enum class ProfileRows {
  None,
  Saved,  // the categories a save writes: the ledger's ("GL") and "PA", which mirrors it
  All,
};

struct SnapshotRequest {
  // Every row of t_PeriodDate; else those of the years below.
  bool allPeriods = false;
  std::vector<int32_t> years;
  // With the rows of every year before this one as well.
  std::optional<int32_t> below;
  // With the start year the ledger names (read first, `ledger` implied) and
  // the nearest stored year below and above each year asked for.
  bool startYearAndNeighbours = false;
  ProfileRows profile = ProfileRows::None;
  // The ledger's entries of periods::LedgerEntries, all in one statement,
  // each by kProfileEntryQuery's condition (the first row it answers), and
  // ICBal's check column through the dialect.
  bool ledgerAndBalance = false;
  // Whether any stored row has period number 13, when the rows read do not
  // tell (a bounded read); `period13Known` is the answer the caller read in
  // the same transaction after its last write of t_PeriodDate, which spares
  // the probe.
  bool period13 = false;
  std::optional<bool> period13Known;
  // ICBal's check as the caller read it in the same transaction after its
  // last change of ICBal, which spares the catalogue query.
  std::optional<periods::BalanceCheckColumn> balanceKnown;
};

struct AccountSnapshot {
  // In the order the engine answers them: no order is asked for.
  std::vector<SnapshotPeriod> periods;
  std::vector<SnapshotProfileEntry> profile;
  periods::LedgerEntries ledger;
  periods::BalanceCheckColumn balance;
  // Set when the request asked for it.
  std::optional<bool> period13Stored;
  // The years whose rows a bounded read asked for by name: those of the
  // request, with the start year and the neighbours when it asked for them
  // (rows below `below` come on top).
  std::vector<int32_t> yearsAsked;
};

// Reads what `request` asks for, in that order of statements: the ledger
// and ICBal first when the start year bounds the read, else last; the period
// rows; the profile rows; the probe of period 13. Missing tables fail as any
// query does (kErrTableMissing), except ICBal, whose absence is part of the
// snapshot.
AccountSnapshot ReadSnapshot(Connection& connection, const SnapshotRequest& request);

// ICBal's check as a reader judges it, from what the dialect's inspection
// found (formula and index only of a table that exists).
periods::BalanceCheckColumn BalanceColumnOf(const BalanceCheckState& check);

// The start year the ledger's entry names: the whole number it begins with,
// when that is a year above 0.
std::optional<int32_t> LedgerStartYear(const periods::LedgerEntries& ledger);

// Whether any stored row of t_PeriodDate has period number 13: one row looked
// up by the index on FPeriod (without it, a pass that stops at the first).
bool Period13Stored(Connection& connection);

// The rows of t_PeriodDate of `years`, and when `below` is given those of
// every year before it, in one statement that the engine answers from the
// table's key: FYear, FPeriod, FStartDate, FEndDate as stored. A row whose
// FYear is Null or no number is never among them. No year and no `below`:
// no statement, and null.
std::unique_ptr<Recordset> QueryPeriodRows(Connection& connection, const std::vector<int32_t>& years,
                                           std::optional<int32_t> below = std::nullopt);

// A year or period number as stored: a whole number, or a text that is one;
// nullopt for anything else (Null, a fraction, a word).
std::optional<int32_t> StoredWholeNumber(const platform::Variant& value);

// The years a bounded read covers: `years` and their stored neighbours, each
// once, rising.
std::vector<int32_t> YearsAndNeighbours(Connection& connection, const std::vector<int32_t>& years);

}  // namespace ostrel::contracts
