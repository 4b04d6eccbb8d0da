#include "snapshot.h"

#include <algorithm>
#include <string>
#include <vector>

#include "contracts/account_set_reader.h"
#include "periods/invariants.h"
#include "platform/error.h"

namespace ostrel::testing {

namespace {

using contracts::Connection;
using contracts::Engine;

// Every row of the query, field texts joined; the row count through `rows`.
std::string Rows(Connection& connection, const std::string& sql, int64_t* rows = nullptr) {
  std::string text;
  auto records = connection.Query(sql);
  int64_t count = 0;
  for (; !records->Eof(); records->MoveNext(), ++count) {
    for (int i = 0; i < records->FieldCount(); ++i) {
      const auto& value = records->Field(i);
      // Null gets a text of its own so that it differs from an empty string, and the bar after
      // each field keeps neighbours apart: 2009 and Null give "2009|<null>|".
      text += value.IsNull() ? std::string("<null>") : value.ToText();
      text += '|';
    }
    text += '\n';
  }
  if (rows != nullptr) *rows = count;
  return text;
}

// Takes the first field of the first row. No row and Null both give an empty text, which a caller
// comparing with "0" or "1" counts as a mismatch.
std::string Scalar(Connection& connection, const std::string& sql) {
  auto records = connection.Query(sql);
  if (records->Eof() || records->Field(0).IsNull()) return {};
  return records->Field(0).ToText();
}

// The first line where two texts of many lines differ, both ways; a table of
// 300,000 rows is not printed whole.
std::string FirstDifferentLine(const std::string& a, const std::string& b) {
  // Ends at the first differing character, or at the shorter length when one text begins the
  // other.
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const auto lineOf = [at](const std::string& text) {
    // The search starts before `at`, because the character at `at` may itself be the newline
    // ending the line wanted. For "x|\ny|\n" against "x|\n", `at` is 3 and both lines start at 3:
    // "y|" versus an empty line.
    const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
    return text.substr(from, text.find('\n', from) - from);
  };
  return "first difference: " + lineOf(a) + " versus " + lineOf(b) + " (" + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + " characters)\n";
}

}  // namespace

// Covers the same four parts as operator==, so equal snapshots give an empty text; a journal that
// differs is not reported here.
std::string AccountSnapshot::Difference(const AccountSnapshot& other) const {
  std::string out;
  if (periods != other.periods) out += "t_PeriodDate:\n" + periods + "-- versus --\n" + other.periods;
  if (profile != other.profile) out += "t_SystemProfile:\n" + profile + "-- versus --\n" + other.profile;
  if (balance != other.balance) out += "ICBal: " + FirstDifferentLine(balance, other.balance);
  if (schema != other.schema) out += "schema:\n" + schema + "-- versus --\n" + other.schema;
  return out;
}

// The row count and a checksum over every column of every row: each row's
// values (amounts as integers of ten-thousandths, Null as -1) folded into a
// number h below 2^31 - 1 by a polynomial with a prime base, and h * h summed
// over the rows. The square keeps a value moved from one row to another from
// cancelling out; no step overflows 64 bits, so both engines compute the same
// numbers exactly.
std::string BalanceChecksum(Connection& connection, const std::vector<std::string>& columns, int64_t* rows) {
  const std::string modulus = "2147483647";
  // The BIGINT start makes the whole nested expression 64-bit in PostgreSQL, where a product of
  // two plain integers would fail beyond 32 bits.
  std::string folded = "CAST(0 AS BIGINT)";
  for (const std::string& column : columns) {
    // Each column wraps the expression built so far, so column order matters. Values 2009 and then
    // 3 give 2009, then 2009 * 1000003 + 3 = 2009006030.
    folded = "((" + folded + ") * 1000003 % " + modulus + " + COALESCE(" + column + ", -1) % " + modulus + ")";
  }
  auto records = connection.Query("SELECT COUNT(*), SUM(h * h % " + modulus + ") FROM (SELECT " + folded +
                                  " AS h FROM ICBal) AS folded");
  *rows = static_cast<int64_t>(records->Field(0).ToDouble());
  return "checksum " + records->Field(1).ToText() + "\n";
}

AccountSnapshot TakeSnapshot(Connection& connection, BalanceDetail detail) {
  AccountSnapshot snapshot;
  snapshot.periods =
      Rows(connection, "SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate ORDER BY FYear, FPeriod",
           &snapshot.periodRows);
  snapshot.profile =
      Rows(connection, "SELECT FCategory, FKey, FValue, FReadonly FROM t_SystemProfile ORDER BY FCategory, FKey",
           &snapshot.profileRows);
  // Every column in a fixed order; amounts as numbers with four places, so
  // that both engines print them alike. FCheck is absent while a failed save
  // left the column out.
  const std::vector<std::string> columns = {"FYear",
                                            "FPeriod",
                                            "FAccountID",
                                            "FCurrencyID",
                                            "CAST(ROUND(FBeginBalance * 10000) AS BIGINT)",
                                            "CAST(ROUND(FDebit * 10000) AS BIGINT)",
                                            "CAST(ROUND(FCredit * 10000) AS BIGINT)",
                                            "CAST(ROUND(FEndBalance * 10000) AS BIGINT)"};
  const auto balance = [&](bool withCheck) {
    std::vector<std::string> read = columns;
    if (withCheck) read.push_back("FCheck");
    if (detail == BalanceDetail::Checksum) return BalanceChecksum(connection, read, &snapshot.balanceRows);
    std::string list;
    for (const std::string& column : read) list += (list.empty() ? "" : ", ") + column;
    return Rows(connection, "SELECT " + list + " FROM ICBal ORDER BY FYear, FPeriod, FAccountID, FCurrencyID",
                &snapshot.balanceRows);
  };
  try {
    snapshot.balance = balance(true);
  } catch (const platform::Error&) {
    snapshot.balance = "no FCheck\n" + balance(false);
  }
  if (connection.GetEngine() == Engine::SQLite) {
    snapshot.schema = Rows(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  } else {
    snapshot.schema =
        Rows(connection,
             "SELECT table_name, column_name, data_type, is_generated, generation_expression "
             "FROM information_schema.columns WHERE table_schema = current_schema() ORDER BY table_name, column_name") +
        Rows(connection,
             "SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
             "ORDER BY tablename, indexname") +
        Rows(connection,
             "SELECT c.relname, k.conname, pg_get_constraintdef(k.oid), k.convalidated FROM pg_constraint k "
             "JOIN pg_class c ON c.oid = k.conrelid WHERE c.relnamespace = current_schema()::regnamespace "
             "ORDER BY c.relname, k.conname") +
        Rows(connection,
             "SELECT c.relname, t.tgname, pg_get_triggerdef(t.oid), t.tgenabled FROM pg_trigger t "
             "JOIN pg_class c ON c.oid = t.tgrelid WHERE c.relnamespace = current_schema()::regnamespace "
             "AND NOT t.tgisinternal ORDER BY c.relname, t.tgname") +
        Rows(connection,
             "SELECT proname, prosrc FROM pg_proc WHERE pronamespace = current_schema()::regnamespace "
             "ORDER BY proname");
  }
  try {
    snapshot.journal =
        Rows(connection,
             "SELECT FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile FROM t_PeriodJournal "
             "ORDER BY FEntryID",
             &snapshot.journalEntries);
  } catch (const platform::Error& error) {
    if (error.Number() != platform::kErrTableMissing) throw;  // none yet: no save has committed
  }
  return snapshot;
}

// Problems are collected rather than stopping at the first one. Only the FCheck query has its
// platform::Error turned into a problem; errors of the other queries reach the caller.
std::vector<std::string> CheckInvariants(Connection& connection, int multiplier) {
  std::vector<std::string> problems;
  const bool sqlite = connection.GetEngine() == Engine::SQLite;
  if (sqlite) {
    const std::string integrity = Rows(connection, "PRAGMA integrity_check");
    // Rows adds a bar and a newline, so SQLite's single "ok" row arrives in this form.
    if (integrity != "ok|\n") problems.push_back("integrity_check: " + integrity);
  }
  try {
    // Null needs its own test, because Null <> x is not true in SQL and such rows would go
    // uncounted. With a multiplier of 100, period 3 of 2009 must hold 200903.
    const std::string off = Scalar(connection, "SELECT COUNT(*) FROM ICBal WHERE FCheck IS NULL OR FCheck <> FYear * " +
                                                   std::to_string(multiplier) + " + FPeriod");
    if (off != "0") problems.push_back(off + " ICBal rows off the check formula");
  } catch (const platform::Error& error) {
    problems.push_back("FCheck unreadable: " + error.Description());
  }
  // The index must be on ICBal (FCheck) alone and cover every row (no predicate).
  const std::string index =
      sqlite
          ? Scalar(connection,
                   "SELECT COUNT(*) FROM pragma_index_list('ICBal') l WHERE lower(l.name) = 'idx_icbal_fcheck' "
                   "AND NOT l.partial AND (SELECT group_concat(lower(name)) FROM pragma_index_info(l.name)) = 'fcheck'")
          : Scalar(connection,
                   "SELECT COUNT(*) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                   "AND a.attnum = i.indkey[0] WHERE i.indexrelid = to_regclass('idx_icbal_fcheck') "
                   "AND i.indrelid = to_regclass('icbal') AND i.indnatts = 1 AND i.indpred IS NULL "
                   "AND i.indexprs IS NULL AND a.attname = 'fcheck'");
  if (index != "1") problems.push_back("index idx_icbal_FCheck missing or not on ICBal (FCheck) alone");
  // The whole name is compared, so t_PeriodDate does not count as a leftover.
  const std::string work =
      sqlite ? Scalar(connection, "SELECT COUNT(*) FROM sqlite_master WHERE lower(name) = 'perioddate'")
             : Scalar(connection, "SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass('perioddate')");
  if (work != "0") problems.push_back("work table PeriodDate left over");
  return problems;
}

std::vector<std::string> AccountSetFindings(Connection& connection) {
  std::vector<std::string> lines;
  // The rules themselves are in periods::CheckAccountSet; its findings are only put into words
  // here, in the order it returns them.
  for (const periods::Finding& finding : periods::CheckAccountSet(contracts::ReadAccountSetState(connection))) {
    lines.push_back(periods::Describe(finding));
  }
  return lines;
}

int64_t RowsLost(const AccountSnapshot& before, const AccountSnapshot& after, const AccountSnapshot& fault) {
  // Clamping each table at 0 keeps extra rows in one from hiding a loss in another. With 12 rows
  // before and 24 after, a fault state of 10 has lost 2, and one of 18 has lost none.
  const auto lost = [](int64_t a, int64_t b, int64_t f) { return std::max<int64_t>(0, std::min(a, b) - f); };
  return lost(before.periodRows, after.periodRows, fault.periodRows) +
         lost(before.profileRows, after.profileRows, fault.profileRows) +
         lost(before.balanceRows, after.balanceRows, fault.balanceRows);
}

}  // namespace ostrel::testing
