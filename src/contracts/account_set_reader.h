// Reads what the invariants checker (periods/invariants.h) judges from an
// account set on any engine, as found: the rows of t_PeriodDate, the ledger's
// profile entries and ICBal's check formula and index.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "contracts/database.h"
#include "periods/account_set_state.h"

namespace ostrel::contracts {

// The statement by which the dialog and the checker read a profile entry
// ("select ... where FCategory=? and FKey=?", the value first): with
// duplicate rows of one entry, an account set made without the key, both take
// the first row this statement answers.
inline constexpr const char* kProfileEntryQuery =
    "select FValue,FReadonly from t_SystemProfile where FCategory=? and FKey=?";

// Every row of t_PeriodDate. Missing tables fail as any query does
// (kErrTableMissing), except ICBal, whose absence is part of the state.
periods::AccountSetState ReadAccountSetState(Connection& connection);

// What a save can change, and no more: the rows of `years`, of the start year
// the ledger names and of each one's stored neighbours (the nearest stored
// year below and above), and whether any stored row has period number 13; the
// profile entries and ICBal as above.
// Every read of t_PeriodDate is one by year or an aggregate the engine answers
// from the table's key or a single pass that stops at the first match, so the
// rows read do not grow with the stored years.
// `period13Stored`, when given, is whether a period 13 is stored as the caller
// has just read it in the same transaction: the pass over the table is then
// left out.
periods::AccountSetState ReadAccountSetState(Connection& connection, const std::vector<int32_t>& years,
                                             std::optional<bool> period13Stored = std::nullopt);

// The start year the ledger's entry names: the whole number it begins with,
// when that is a year above 0.
std::optional<int32_t> LedgerStartYear(const periods::LedgerEntries& ledger);

// Whether any stored row of t_PeriodDate has period number 13 (a pass over the
// table that stops at the first).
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
