#include "contracts/account_snapshot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>

#include "contracts/dialect.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kAllPeriodRows = "SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate";
constexpr const char* kAllProfileRows = "SELECT FCategory, FKey, FValue FROM t_SystemProfile";
// The names are the system's own constants, written into the statement.
constexpr const char* kSavedProfileRows =
    "SELECT FCategory, FKey, FValue FROM t_SystemProfile WHERE FCategory IN ('GL', 'PA')";

std::string Placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
  return text;
}

void ReadLedger(Connection& connection, periods::LedgerEntries& ledger) {
  struct Key {
    const char* name;
    std::optional<std::string> periods::LedgerEntries::*slot;
  };
  static constexpr Key kKeys[] = {
      {"Closed", &periods::LedgerEntries::closed},           {"StartYear", &periods::LedgerEntries::startYear},
      {"StartPeriod", &periods::LedgerEntries::startPeriod}, {"PeriodCount", &periods::LedgerEntries::periodCount},
      {"PeriodDates", &periods::LedgerEntries::periodDates}, {"PeriodByMonth", &periods::LedgerEntries::periodByMonth},
  };
  // Every entry in one statement, each by a subquery with the dialog's own
  // condition: with duplicate rows the dialog and this read both take the
  // first row the engine answers for it, and a Null there is no value even
  // when a later duplicate has one (a missing entry reads as Null too).
  static const std::string kSql = [] {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      if (i != 0) sql += ", ";
      sql += "(SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ? LIMIT 1)";
    }
    return sql;
  }();
  Params params;
  for (const Key& key : kKeys) {
    params.emplace_back("GL");
    params.emplace_back(key.name);
  }
  auto entries = connection.Query(kSql, params, 1);
  if (entries->Eof()) return;
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    const platform::Variant& value = entries->Field(static_cast<int>(i));
    if (!value.IsNull()) ledger.*kKeys[i].slot = value.ToText();
  }
}

void ReadBalance(Connection& connection, periods::BalanceCheckColumn& balance,
                 const std::optional<periods::BalanceCheckColumn>& known) {
  if (known) {
    balance = *known;
    return;
  }
  // One catalogue query answers whether ICBal is there, its check formula and
  // its index.
  balance = BalanceColumnOf(connection.GetDialect().ReadBalanceCheck(connection));
}

void AddPeriods(Recordset& rows, std::vector<SnapshotPeriod>& periods) {
  for (; !rows.Eof(); rows.MoveNext()) periods.push_back({rows.Field(0), rows.Field(1), rows.Field(2), rows.Field(3)});
}

void AddProfile(Recordset& rows, std::vector<SnapshotProfileEntry>& profile) {
  for (; !rows.Eof(); rows.MoveNext()) profile.push_back({rows.Field(0), rows.Field(1), rows.Field(2)});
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

periods::BalanceCheckColumn BalanceColumnOf(const BalanceCheckState& check) {
  periods::BalanceCheckColumn balance;
  balance.tableExists = check.tableExists;
  if (balance.tableExists) {
    balance.formula = check.formula;
    balance.indexExists = check.indexExists;
  }
  return balance;
}

std::optional<int32_t> LedgerStartYear(const periods::LedgerEntries& ledger) {
  if (!ledger.startYear) return std::nullopt;
  const double year = platform::LeadingNumber(*ledger.startYear);
  if (year < 1 || year > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(year);
}

std::unique_ptr<Recordset> QueryPeriodRows(Connection& connection, const std::vector<int32_t>& years,
                                           std::optional<int32_t> below) {
  if (years.empty() && !below) return nullptr;
  std::string sql = std::string(kAllPeriodRows) + " WHERE ";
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

AccountSnapshot ReadSnapshot(Connection& connection, const SnapshotRequest& request) {
  AccountSnapshot snapshot;
  std::vector<int32_t> years = request.years;
  if (request.startYearAndNeighbours) {
    // The start year the ledger names bounds the read: it comes first.
    ReadLedger(connection, snapshot.ledger);
    ReadBalance(connection, snapshot.balance, request.balanceKnown);
    if (const std::optional<int32_t> start = LedgerStartYear(snapshot.ledger)) years.push_back(*start);
    years = YearsAndNeighbours(connection, years);
  }
  if (!request.allPeriods) {
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    snapshot.yearsAsked = years;
  }
  if (request.allPeriods) {
    AddPeriods(*connection.Query(kAllPeriodRows), snapshot.periods);
  } else if (auto rows = QueryPeriodRows(connection, years, request.below)) {
    AddPeriods(*rows, snapshot.periods);
  }
  if (request.profile != ProfileRows::None) {
    AddProfile(*connection.Query(request.profile == ProfileRows::All ? kAllProfileRows : kSavedProfileRows),
               snapshot.profile);
  }
  if (request.ledgerAndBalance && !request.startYearAndNeighbours) {
    ReadLedger(connection, snapshot.ledger);
    ReadBalance(connection, snapshot.balance, request.balanceKnown);
  }
  if (request.period13) {
    // The rows left out may hold a period 13; the probe is needed only when
    // those read hold none.
    snapshot.period13Stored =
        std::any_of(snapshot.periods.begin(), snapshot.periods.end(),
                    [](const SnapshotPeriod& row) { return StoredWholeNumber(row.period) == 13; }) ||
        (request.period13Known ? *request.period13Known : Period13Stored(connection));
  }
  return snapshot;
}

}  // namespace ostrel::contracts
