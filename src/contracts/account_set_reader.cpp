#include "contracts/account_set_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "contracts/dialect.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

void ReadLedgerAndBalance(Connection& connection, periods::AccountSetState& state) {
  struct Key {
    const char* name;
    std::optional<std::string> periods::LedgerEntries::*slot;
  };
  static constexpr Key kKeys[] = {
      {"Closed", &periods::LedgerEntries::closed},           {"StartYear", &periods::LedgerEntries::startYear},
      {"StartPeriod", &periods::LedgerEntries::startPeriod}, {"PeriodCount", &periods::LedgerEntries::periodCount},
      {"PeriodDates", &periods::LedgerEntries::periodDates}, {"PeriodByMonth", &periods::LedgerEntries::periodByMonth},
  };
  // One entry at a time, by the dialog's own statement: with duplicate rows
  // both read the same one, the first, and a Null there is no value even when
  // a later duplicate has one.
  for (const Key& key : kKeys) {
    auto entry = connection.Query(kProfileEntryQuery, {"GL", key.name});
    if (entry->Eof() || entry->Field(0).IsNull()) continue;
    state.ledger.*key.slot = entry->Field(0).ToText();
  }

  const Dialect& dialect = connection.GetDialect();
  state.balance.tableExists = !connection.Query(dialect.BalanceTableExistsQuery(), {}, 1)->Eof();
  if (state.balance.tableExists) {
    state.balance.formula = dialect.BalanceCheckFormula(connection);
    state.balance.indexExists = !connection.Query(dialect.BalanceCheckIndexQuery(), {}, 1)->Eof();
  }
}

void AddPeriods(Recordset& rows, periods::AccountSetState& state) {
  for (; !rows.Eof(); rows.MoveNext()) {
    state.periods.push_back(periods::StoredPeriod{StoredWholeNumber(rows.Field(0)), StoredWholeNumber(rows.Field(1)),
                                                  platform::TryDateOfValue(rows.Field(2)),
                                                  platform::TryDateOfValue(rows.Field(3))});
  }
}

}  // namespace

std::optional<int32_t> StoredWholeNumber(const platform::Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return std::nullopt;
  try {
    const double number = value.IsNumber() ? value.ToDouble() : platform::ToDouble(value.ToText());
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 2147483647.0) {
      return std::nullopt;
    }
    return static_cast<int32_t>(number);
  } catch (const platform::Error&) {
    return std::nullopt;
  }
}

std::optional<int32_t> LedgerStartYear(const periods::LedgerEntries& ledger) {
  if (!ledger.startYear) return std::nullopt;
  const double year = platform::LeadingNumber(*ledger.startYear);
  if (year < 1 || year > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(year);
}

namespace {

std::string Placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
  return text;
}

}  // namespace

periods::AccountSetState ReadAccountSetState(Connection& connection) {
  periods::AccountSetState state;
  AddPeriods(*connection.Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate"), state);
  ReadLedgerAndBalance(connection, state);
  return state;
}

std::unique_ptr<Recordset> QueryPeriodRows(Connection& connection, const std::vector<int32_t>& years,
                                           std::optional<int32_t> below) {
  if (years.empty() && !below) return nullptr;
  std::string sql = "SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE ";
  Params params(years.begin(), years.end());
  if (!years.empty()) sql += "FYear IN (" + Placeholders(years.size()) + ")";
  if (below) {
    // Each term is a range of the key, so the engine reads no other row.
    sql += years.empty() ? "FYear < ?" : " OR FYear < ?";
    params.emplace_back(*below);
  }
  return connection.Query(sql, params);
}

bool Period13Stored(Connection& connection) {
  return !connection.Query("SELECT 1 FROM t_PeriodDate WHERE FPeriod = 13 LIMIT 1", {}, 1)->Eof();
}

std::vector<int32_t> YearsAndNeighbours(Connection& connection, const std::vector<int32_t>& years) {
  std::set<int32_t> covered(years.begin(), years.end());
  if (covered.empty()) return {};
  // One statement: for each year the greatest stored year below it and the
  // least above it, each a seek on the table's key (FYear, FPeriod).
  std::string sql = "SELECT ";
  Params params;
  for (const int32_t year : covered) {
    if (!params.empty()) sql += ", ";
    sql +=
        "(SELECT MAX(FYear) FROM t_PeriodDate WHERE FYear < ?), (SELECT MIN(FYear) FROM t_PeriodDate WHERE FYear > ?)";
    params.emplace_back(year);
    params.emplace_back(year);
  }
  auto neighbours = connection.Query(sql, params, 1);
  std::set<int32_t> all = covered;
  if (!neighbours->Eof()) {
    for (int i = 0; i < static_cast<int>(params.size()); ++i) {
      if (const std::optional<int32_t> year = StoredWholeNumber(neighbours->Field(i))) all.insert(*year);
    }
  }
  return {all.begin(), all.end()};
}

periods::AccountSetState ReadAccountSetState(Connection& connection, const std::vector<int32_t>& years,
                                             std::optional<bool> period13Stored) {
  periods::AccountSetState state;
  ReadLedgerAndBalance(connection, state);
  // Rule 3 judges the start year the ledger names: it is always read.
  std::vector<int32_t> asked = years;
  if (const std::optional<int32_t> start = LedgerStartYear(state.ledger)) asked.push_back(*start);
  if (auto rows = QueryPeriodRows(connection, YearsAndNeighbours(connection, asked))) AddPeriods(*rows, state);
  // The rows left out may hold a period 13; the pass over the table is
  // needed only when those read hold none.
  state.period13Stored =
      std::any_of(state.periods.begin(), state.periods.end(), [](const auto& row) { return row.period == 13; }) ||
      (period13Stored ? *period13Stored : Period13Stored(connection));
  return state;
}

}  // namespace ostrel::contracts
