#include "snapshot.h"

#include <algorithm>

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
      text += value.IsNull() ? std::string("<null>") : value.ToText();
      text += '|';
    }
    text += '\n';
  }
  if (rows != nullptr) *rows = count;
  return text;
}

std::string Scalar(Connection& connection, const std::string& sql) {
  auto records = connection.Query(sql);
  if (records->Eof() || records->Field(0).IsNull()) return {};
  return records->Field(0).ToText();
}

}  // namespace

std::string AccountSnapshot::Difference(const AccountSnapshot& other) const {
  std::string out;
  if (periods != other.periods) out += "t_PeriodDate:\n" + periods + "-- versus --\n" + other.periods;
  if (profile != other.profile) out += "t_SystemProfile:\n" + profile + "-- versus --\n" + other.profile;
  if (balance != other.balance) out += "ICBal: " + balance + " versus " + other.balance + "\n";
  if (schema != other.schema) out += "schema:\n" + schema + "-- versus --\n" + other.schema;
  return out;
}

AccountSnapshot TakeSnapshot(Connection& connection) {
  AccountSnapshot snapshot;
  snapshot.periods = Rows(connection,
                          "SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate ORDER BY FYear, FPeriod",
                          &snapshot.periodRows);
  snapshot.profile = Rows(connection,
                          "SELECT FCategory, FKey, FValue, FReadonly FROM t_SystemProfile ORDER BY FCategory, FKey",
                          &snapshot.profileRows);
  const std::string count = Scalar(connection, "SELECT COUNT(*) FROM ICBal");
  snapshot.balanceRows = count.empty() ? 0 : std::stoll(count);
  std::string sums = Rows(connection, "SELECT SUM(FYear), SUM(FPeriod), SUM(FAccountID) FROM ICBal");
  try {
    sums += Rows(connection, "SELECT SUM(FCheck), SUM(FCheck * (FAccountID % 97)) FROM ICBal");
  } catch (const platform::Error&) {
    sums += "no FCheck";
  }
  snapshot.balance = count + " rows, " + sums;
  if (connection.GetEngine() == Engine::SQLite) {
    snapshot.schema = Rows(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  } else {
    snapshot.schema =
        Rows(connection,
             "SELECT table_name, column_name, data_type, is_generated, generation_expression "
             "FROM information_schema.columns WHERE table_schema = current_schema() ORDER BY table_name, column_name") +
        Rows(connection,
             "SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
             "ORDER BY tablename, indexname");
  }
  try {
    snapshot.journal = Rows(connection,
                            "SELECT FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile FROM t_PeriodJournal "
                            "ORDER BY FEntryID",
                            &snapshot.journalEntries);
  } catch (const platform::Error& error) {
    if (error.Number() != platform::kErrTableMissing) throw;  // none yet: no save has committed
  }
  return snapshot;
}

std::vector<std::string> CheckInvariants(Connection& connection, int multiplier) {
  std::vector<std::string> problems;
  const bool sqlite = connection.GetEngine() == Engine::SQLite;
  if (sqlite) {
    const std::string integrity = Rows(connection, "PRAGMA integrity_check");
    if (integrity != "ok|\n") problems.push_back("integrity_check: " + integrity);
  }
  try {
    const std::string off = Scalar(
        connection, "SELECT COUNT(*) FROM ICBal WHERE FCheck IS NULL OR FCheck <> FYear * " +
                        std::to_string(multiplier) + " + FPeriod");
    if (off != "0") problems.push_back(off + " ICBal rows off the check formula");
  } catch (const platform::Error& error) {
    problems.push_back("FCheck unreadable: " + error.Description());
  }
  // The index must be on ICBal (FCheck) alone and cover every row (no predicate).
  const std::string index =
      sqlite ? Scalar(connection,
                      "SELECT COUNT(*) FROM pragma_index_list('ICBal') l WHERE lower(l.name) = 'idx_icbal_fcheck' "
                      "AND NOT l.partial AND (SELECT group_concat(lower(name)) FROM pragma_index_info(l.name)) = 'fcheck'")
             : Scalar(connection,
                      "SELECT COUNT(*) FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                      "AND a.attnum = i.indkey[0] WHERE i.indexrelid = to_regclass('idx_icbal_fcheck') "
                      "AND i.indrelid = to_regclass('icbal') AND i.indnatts = 1 AND i.indpred IS NULL "
                      "AND i.indexprs IS NULL AND a.attname = 'fcheck'");
  if (index != "1") problems.push_back("index idx_icbal_FCheck missing or not on ICBal (FCheck) alone");
  const std::string work =
      sqlite ? Scalar(connection, "SELECT COUNT(*) FROM sqlite_master WHERE lower(name) = 'perioddate'")
             : Scalar(connection, "SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass('perioddate')");
  if (work != "0") problems.push_back("work table PeriodDate left over");
  return problems;
}

int64_t RowsLost(const AccountSnapshot& before, const AccountSnapshot& after, const AccountSnapshot& fault) {
  const auto lost = [](int64_t a, int64_t b, int64_t f) { return std::max<int64_t>(0, std::min(a, b) - f); };
  return lost(before.periodRows, after.periodRows, fault.periodRows) +
         lost(before.profileRows, after.profileRows, fault.profileRows) +
         lost(before.balanceRows, after.balanceRows, fault.balanceRows);
}

}  // namespace ostrel::testing
