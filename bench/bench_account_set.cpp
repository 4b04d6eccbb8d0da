/*
 * Gives a benchmark its own throwaway account set and fills it with rows. Create settles where the
 * data lives, stores the finished connection string and builds the schema through it. The fillers,
 * SetProfile and Analyze then open a fresh connection from that string and drop it on return, so
 * they can be called in any order once Create has answered. The destructor goes back to the
 * server's own string, because a PostgreSQL database cannot be dropped from a session connected to
 * it.
 */
#include "bench_account_set.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "contracts/account_schema.h"
#include "contracts/connection_string.h"
#include "platform/error.h"

namespace ostrel::bench {

namespace {

using contracts::Engine;

constexpr const char* kSource = "ostrel.bench";

// An empty variable counts as unset. The pointer refers to the process environment, so it must not
// be freed.
const char* ServerConnectString() {
  const char* value = std::getenv("OSTREL_TEST_PG");
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Digits and lower-case letters only, so that the name can stand unquoted in
// CREATE and DROP DATABASE.
std::string UniqueDatabaseName() {
  static std::atomic<int> counter{0};
  // The process id keeps concurrent runs apart, the counter keeps sets within one process apart:
  // process 4711 makes ostrel_b_4711_0, then ostrel_b_4711_1.
  return "ostrel_b_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// Days of month m of year y, for the period end dates of the SQLite filler:
// SQLite's date functions stop at the year 9999, the big account set does not.
constexpr const char* kSqliteMonthEnd =
    "CASE WHEN m IN (4, 6, 9, 11) THEN 30 WHEN m = 2 THEN "
    "(CASE WHEN (y % 4 = 0 AND y % 100 <> 0) OR y % 400 = 0 THEN 29 ELSE 28 END) ELSE 31 END";

}  // namespace

// For PostgreSQL this tests the variable and does not connect, so a server that is down shows up
// in Create.
bool EngineAvailable(Engine engine) {
  return engine == Engine::SQLite || (engine == Engine::PostgreSQL && ServerConnectString() != nullptr);
}

std::unique_ptr<BenchAccountSet> BenchAccountSet::Create(Engine engine) {
  // The constructor is private, which rules out make_unique. Owning the object from here on means
  // that a throw further down still runs the destructor.
  std::unique_ptr<BenchAccountSet> set(new BenchAccountSet());
  set->m_engine = engine;
  contracts::ConnectionSettings settings;
  if (engine == Engine::SQLite) {
    set->m_folder = std::make_unique<TempFolder>();
    settings.engine = Engine::SQLite;
    settings.dataSource = set->m_folder->Path() + "/account.db";
  } else {
    const char* server = ServerConnectString();
    if (engine != Engine::PostgreSQL || server == nullptr) {
      throw platform::Error(platform::kErrDatabase, "no server for " + EngineName(engine) + " (OSTREL_TEST_PG)",
                            kSource);
    }
    // The server string supplies every setting but the database name, which is replaced below.
    settings = contracts::ParseConnectionString(server);
    const std::string name = UniqueDatabaseName();
    contracts::OpenConnection(server)->Execute("CREATE DATABASE " + name);
    // Recorded once the database exists: if CREATE DATABASE throws there is nothing to drop, and
    // if CreateAccountSet throws the destructor drops it.
    set->m_database = name;
    settings.database = name;
  }
  set->m_connectString = contracts::FormatConnectionString(settings);
  contracts::CreateAccountSet(set->m_connectString);
  return set;
}

BenchAccountSet::~BenchAccountSet() {
  if (!m_database.empty()) {
    try {
      if (const char* server = ServerConnectString()) {
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail. An exception must not leave a destructor, hence the catch.
        contracts::OpenConnection(server)->Execute("DROP DATABASE IF EXISTS " + m_database + " WITH (FORCE)");
      }
    } catch (const std::exception&) {
      // The throwaway server goes with its folder; nothing else to clean.
    }
  }
}

std::string BenchAccountSet::Context() const {
  return "ConnectString={" + m_connectString + "};UserName=bench;UserID=16394;DBMS Name=" + EngineName(m_engine) +
         ";DBMS Version=1";
}

std::unique_ptr<contracts::Connection> BenchAccountSet::Open() const {
  return contracts::OpenConnection(m_connectString);
}

// Expects a count of at least 1. Years 2020 with count 10 bind 2020 and 2029 and give 120 rows.
void BenchAccountSet::AddCalendarYears(int32_t firstYear, int32_t count) {
  auto connection = Open();
  if (m_engine == Engine::PostgreSQL) {
    // The month's end is the first of the next month less a day: 2020-02-01 becomes 2020-03-01,
    // then 2020-02-29. The casts fix the parameter types for the overloaded generate_series.
    connection->Execute(
        "INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) "
        "SELECT y, m, make_date(y, m, 1)::timestamp, "
        "(make_date(y, m, 1) + interval '1 month' - interval '1 day')::timestamp "
        "FROM generate_series(?::integer, ?::integer) AS y CROSS JOIN generate_series(1, 12) AS m",
        {firstYear, firstYear + count - 1});
    return;
  }
  // The spliced month-end expression refers to y and m, so the CTE columns must keep these names.
  connection->Execute(std::string("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) "
                                  "WITH RECURSIVE years(y) AS (SELECT ? UNION ALL SELECT y + 1 FROM years "
                                  "WHERE y < ?), months(m) AS (SELECT 1 UNION ALL SELECT m + 1 FROM months "
                                  "WHERE m < 12) "
                                  "SELECT y, m, printf('%04d-%02d-01 00:00:00', y, m), "
                                  "printf('%04d-%02d-%02d 00:00:00', y, m, ") +
                          kSqliteMonthEnd + ") FROM years CROSS JOIN months",
                      {firstYear, firstYear + count - 1});
}

void BenchAccountSet::AddBalanceRows(int32_t year, int32_t count) {
  auto connection = Open();
  if (m_engine == Engine::PostgreSQL) {
    connection->Execute(
        "INSERT INTO ICBal (FYear, FPeriod, FAccountID) "
        "SELECT ?::integer, i % 12 + 1, i + 1 FROM generate_series(0, ?::integer - 1) AS i",
        {year, count});
    return;
  }
  // The placeholder in the CTE comes first in the text, so count is bound before year, the reverse
  // of the PostgreSQL statement. A count of 14 gives accounts 1 to 14, in periods 1 to 12 and then
  // 1 and 2.
  connection->Execute(
      "INSERT INTO ICBal (FYear, FPeriod, FAccountID) "
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
      "SELECT ?, i % 12 + 1, i + 1 FROM n",
      {count, year});
}

// Deleting first leaves one row for the pair, whether or not the schema came with one.
void BenchAccountSet::SetProfile(const std::string& category, const std::string& key, const std::string& value) {
  Open()->ExecuteBatch({
      {"DELETE FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?", {category, key}},
      {"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES (?, ?, ?, 0)", {category, key, value}},
  });
}

void BenchAccountSet::Analyze() {
  Open()->Execute("ANALYZE");
}

}  // namespace ostrel::bench
