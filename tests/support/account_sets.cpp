#include "account_sets.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "contracts/account_schema.h"
#include "contracts/connection_string.h"
#include "platform/date.h"
#include "platform/error.h"

namespace ostrel::contracts {

// GoogleTest finds this by the namespace of Engine and then prints the engine's name in its
// messages instead of raw bytes.
void PrintTo(Engine engine, std::ostream* os) {
  *os << EngineName(engine);
}

}  // namespace ostrel::contracts

namespace ostrel::testing {

namespace {

using contracts::Engine;

// A variable that is set but empty counts as not set, so callers need to test only for null.
const char* ServerConnectString() {
  const char* value = std::getenv("OSTREL_TEST_PG");
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool PostgresRequired() {
  const char* value = std::getenv("OSTREL_REQUIRE_PG");
  return value != nullptr && std::string(value) == "1";
}

// Database names are made here from digits and lower-case letters only, so
// they can stand unquoted in CREATE and DROP DATABASE.
std::string UniqueDatabaseName() {
  // The process id separates test programs running side by side and the counter separates sets
  // within one program. The random part guards against a leftover database from an earlier process
  // with the same id. A name looks like ostrel_t_4711_0_52.
  static std::atomic<int> counter{0};
  std::random_device device;
  return "ostrel_t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
         std::to_string(device() % 1000000);
}

std::string DbDate(int year, int month, int day) {
  return platform::DateToDbText(platform::Date::FromYmd(year, month, day));
}

}  // namespace

std::vector<Engine> AllEngines() {
  return {Engine::SQLite, Engine::PostgreSQL};
}

std::string EngineParamName(const ::testing::TestParamInfo<Engine>& info) {
  return EngineName(info.param);
}

// A missing server normally just makes the engine unavailable. With OSTREL_REQUIRE_PG=1 it also
// fails the running test, so that a run meant to cover PostgreSQL cannot pass without it.
bool EngineAvailable(Engine engine) {
  if (engine == Engine::SQLite) return true;
  if (engine != Engine::PostgreSQL) return false;
  if (ServerConnectString() != nullptr) return true;
  if (PostgresRequired()) ADD_FAILURE() << "OSTREL_REQUIRE_PG=1 but OSTREL_TEST_PG is not set";
  return false;
}

std::unique_ptr<TestAccountSet> TestAccountSet::Create(Engine engine, bool withSchema) {
  std::unique_ptr<TestAccountSet> set(new TestAccountSet());
  set->m_engine = engine;
  if (engine == Engine::SQLite) {
    // The set holds the folder, so the database file has a place for as long as the set lives.
    set->m_folder = std::make_unique<TempFolder>();
    contracts::ConnectionSettings settings;
    settings.engine = Engine::SQLite;
    settings.dataSource = set->m_folder->File("account.db");
    set->m_connectString = contracts::FormatConnectionString(settings);
    if (withSchema) {
      contracts::CreateAccountSet(set->m_connectString);
    } else {
      // A file of no bytes is an empty SQLite database.
      const int fd = ::open(settings.dataSource.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0)
        throw platform::Error(platform::kErrDatabase, "cannot create " + settings.dataSource, "ostrel.testing");
      ::close(fd);
    }
    return set;
  }

  const char* server = ServerConnectString();
  if (engine != Engine::PostgreSQL || server == nullptr) {
    throw platform::Error(platform::kErrDatabase, "no server for " + EngineName(engine) + " (OSTREL_TEST_PG)",
                          "ostrel.testing");
  }
  contracts::ConnectionSettings settings = contracts::ParseConnectionString(server);
  const std::string name = UniqueDatabaseName();
  // Runs over the server's own connect string, since the new database does not exist yet.
  contracts::OpenConnection(server)->Execute("CREATE DATABASE " + name);
  // Noted as soon as the database exists: if creating the schema throws, the destructor still
  // drops it.
  set->m_database = name;
  settings.database = name;
  set->m_connectString = contracts::FormatConnectionString(settings);
  if (withSchema) contracts::CreateAccountSet(set->m_connectString);
  return set;
}

TestAccountSet::~TestAccountSet() {
  // The name stays empty for SQLite and when CREATE DATABASE failed, so then there is nothing to
  // drop.
  if (!m_database.empty()) {
    // An exception that left the destructor would end the test program.
    try {
      if (const char* server = ServerConnectString()) {
        // PostgreSQL refuses to drop a database with open connections; FORCE ends them first.
        contracts::OpenConnection(server)->Execute("DROP DATABASE IF EXISTS " + m_database + " WITH (FORCE)");
      }
    } catch (const std::exception&) {
      // The throwaway server goes with its folder; nothing else to clean.
    }
  }
}

std::string TestAccountSet::Context(const std::string& extra) const {
  std::string context = "ConnectString={" + m_connectString +
                        "};UserName=tester;UserID=16394;DBMS Name=" + EngineName(m_engine) + ";DBMS Version=1";
  // The separator is added here, so extra is passed without a leading semicolon.
  if (!extra.empty()) context += ";" + extra;
  return context;
}

std::unique_ptr<contracts::Connection> TestAccountSet::Open() const {
  return contracts::OpenConnection(m_connectString);
}

void TestAccountSet::AddCalendarYear(int year, int periods) {
  std::vector<contracts::Statement> statements;
  // For 2009, period 2 runs from 2009-02-01 to day 0 of March, which is 2009-02-28. With 13
  // periods the twelfth ends on 2009-12-30 and the thirteenth is 2009-12-31 alone.
  for (int period = 1; period <= periods; ++period) {
    std::string start;
    std::string end;
    if (period <= 12) {
      start = DbDate(year, period, 1);
      // With 13 periods the twelfth gives its last day to the thirteenth.
      end = period == 12 && periods > 12 ? DbDate(year, 12, 30) : DbDate(year, period + 1, 0);
    } else {
      start = DbDate(year, 12, 31);
      end = start;
    }
    statements.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                          {year, period, start, end}});
  }
  Open()->ExecuteBatch(statements);
}

void TestAccountSet::AddCalendarYearRange(int first, int last) {
  std::vector<contracts::Statement> statements;
  for (int year = first; year <= last; ++year) {
    for (int period = 1; period <= 12; ++period) {
      statements.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                            {year, period, DbDate(year, period, 1), DbDate(year, period + 1, 0)}});
    }
  }
  if (!statements.empty()) Open()->ExecuteBatch(statements);
}

void TestAccountSet::AddYearFromDay(int year, int day) {
  std::vector<contracts::Statement> statements;
  for (int period = 1; period <= 12; ++period) {
    statements.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                          {year, period, DbDate(year, period, day), DbDate(year, period + 1, day - 1)}});
  }
  Open()->ExecuteBatch(statements);
}

void TestAccountSet::AddCalendarYears(std::initializer_list<int> years, int periods) {
  for (const int year : years) AddCalendarYear(year, periods);
}

void TestAccountSet::AddPeriod(int year, int period, const std::string& start, const std::string& end) {
  // The dates are bound as they come, without DbDate, so a test can store gaps, overlaps or texts
  // of its own.
  Open()->ExecuteBatch({{"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                         {year, period, start, end}}});
}

void TestAccountSet::SetProfile(const std::string& category, const std::string& key, const std::string& value) {
  // Deleting first makes this work whether or not the entry exists, and leaves one row for it. The
  // order matters: the other way round the new row would be deleted too.
  Open()->ExecuteBatch({
      {"DELETE FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?", {category, key}},
      {"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES (?, ?, ?, 0)", {category, key, value}},
  });
}

void TestAccountSet::AddBalanceRows(int year, int count) {
  std::vector<contracts::Statement> statements;
  for (int i = 0; i < count; ++i) {
    // Amounts that differ from row to row and carry cents, so that a save
    // that touched them (or lost a row) shows in every column.
    const double begin = 1000.25 + i * 7.5;
    // Row i = 13 gets period 2, account 14 and currency 2, with 1097.75 + 42 - 11.25 = 1128.5 as
    // its end balance. All amounts are multiples of 0.25, which a double holds exactly, so they
    // can be compared without a tolerance.
    const double debit = 10.5 * (i % 9);
    const double credit = 3.75 * (i % 5);
    statements.push_back(
        {"INSERT INTO ICBal (FYear, FPeriod, FAccountID, FCurrencyID, FBeginBalance, FDebit, "
         "FCredit, FEndBalance) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {year, i % 12 + 1, i + 1, 1 + i % 2, begin, debit, credit, begin + debit - credit}});
  }
  Open()->ExecuteBatch(statements);
}

void TestAccountSet::DropTable(const std::string& table) {
  // A name from the test's own code; refused unless it is a plain identifier.
  const bool plain = !table.empty() && table.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyz"
                                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
  // A table name cannot be bound as a parameter, so it is checked before it becomes part of the
  // statement.
  if (!plain) throw platform::Error(platform::kErrInvalidCall, "not a plain table name: " + table, "ostrel.testing");
  Open()->Execute("DROP TABLE " + table);
}

std::unique_ptr<TestAccountSet> ConsistentAccountSet(Engine engine) {
  auto set = TestAccountSet::Create(engine);
  set->AddCalendarYears({2009, 2010});
  // These entries must fit the years added above, with 2009 as the first of them, and must stay in
  // step with ConsistentState().
  set->SetProfile("GL", "Closed", "0");
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  set->SetProfile("GL", "PeriodCount", "12");
  set->SetProfile("GL", "PeriodDates", "010102010301040105010601070108010901100111011201");
  return set;
}

void TestAccountSet::Renew() {
  // Rebuilds the schema within the same database, so the connect string stays valid. IF EXISTS is
  // needed because a test may have dropped a table, and the work table PeriodDate need not be
  // there.
  auto connection = Open();
  for (const char* table : {"t_PeriodDate", "t_SystemProfile", "ICBal", "PeriodDate"}) {
    connection->Execute(std::string("DROP TABLE IF EXISTS ") + table);
  }
  contracts::CreateAccountSchema(*connection);
}

}  // namespace ostrel::testing
