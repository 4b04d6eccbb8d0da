// Real account sets for tests: a fresh SQLite file in a temporary folder, or a
// fresh database on the PostgreSQL server that scripts/test starts (named by
// OSTREL_TEST_PG). Each is removed when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "temp_files.h"

namespace ostrel::contracts {

// How gtest prints an engine parameter: "GetParam() = PostgreSQL" rather than
// the bytes of the enum. It lives in the engine's namespace so that gtest
// finds it by argument-dependent lookup.
void PrintTo(Engine engine, std::ostream* os);

}  // namespace ostrel::contracts

namespace ostrel::testing {

// Every engine a database test runs on.
std::vector<contracts::Engine> AllEngines();
using contracts::EngineName;
// gtest parameter name printer: INSTANTIATE_TEST_SUITE_P(..., ValuesIn(AllEngines()), EngineParamName)
std::string EngineParamName(const ::testing::TestParamInfo<contracts::Engine>& info);

// True when the engine can be used here. PostgreSQL needs OSTREL_TEST_PG; when
// it is missing the test is skipped, unless OSTREL_REQUIRE_PG=1, where it fails.
bool EngineAvailable(contracts::Engine engine);
#define OSTREL_REQUIRE_ENGINE(engine)                                            \
  do {                                                                           \
    if (!::ostrel::testing::EngineAvailable(engine))                             \
      GTEST_SKIP() << "no server for " << ::ostrel::testing::EngineName(engine); \
  } while (0)

class TestAccountSet {
 public:
  // withSchema false gives an empty database (no tables at all).
  static std::unique_ptr<TestAccountSet> Create(contracts::Engine engine, bool withSchema = true);
  ~TestAccountSet();

  contracts::Engine GetEngine() const { return m_engine; }
  const std::string& ConnectString() const { return m_connectString; }
  // A login-context string naming this account set: "ConnectString={...};UserName=tester;..."
  std::string Context(const std::string& extra = "") const;
  std::unique_ptr<contracts::Connection> Open() const;

  // Convenience writers for fixtures (bound parameters, one transaction each).
  void AddCalendarYear(int year, int periods = 12);  // 1st of each month (13th: 31 Dec)
  void AddCalendarYears(std::initializer_list<int> years, int periods = 12);
  // The calendar years first..last in 12 periods each, in one transaction:
  // many stored years for the tests of what a save reads.
  void AddCalendarYearRange(int first, int last);
  // 12 periods, each from `day` (2 to 28) of its month to the day before that
  // day of the next month: the year from 10 January ends on 9 January.
  void AddYearFromDay(int year, int day);
  void AddPeriod(int year, int period, const std::string& start, const std::string& end);
  void SetProfile(const std::string& category, const std::string& key, const std::string& value);
  void AddBalanceRows(int year, int count);  // ICBal rows over periods 1..12, with non-zero amounts
  void DropTable(const std::string& table);
  // Back to a fresh account set in the same database: the tables go and the
  // schema is created again. Much cheaper than a new database on PostgreSQL.
  void Renew();

  // What is stored, read through a new connection (account_set_reads.cpp).
  std::vector<int> StoredYears() const;                   // each year once, rising
  std::vector<std::string> StoredStarts(int year) const;  // "YYYY-MM-DD" per period
  std::vector<std::string> StoredEnds(int year) const;    // "YYYY-MM-DD" per period
  // The entry's value; "<none>" when there is no such entry.
  std::string StoredProfile(const std::string& category, const std::string& key) const;
  // Whether the updater's work table PeriodDate is there; any error but a
  // missing table fails the test.
  bool WorkTableExists() const;

 private:
  TestAccountSet() = default;
  contracts::Engine m_engine = contracts::Engine::SQLite;
  std::string m_connectString;
  std::unique_ptr<TempFolder> m_folder;  // holds the SQLite file
  std::string m_database;                // PostgreSQL database to drop
};

// A test run once per engine (INSTANTIATE_TEST_SUITE_P over AllEngines()):
// skipped where the engine cannot be used (see EngineAvailable).
class EngineTest : public ::testing::TestWithParam<contracts::Engine> {
 protected:
  void SetUp() override { OSTREL_REQUIRE_ENGINE(GetParam()); }
};

// As EngineTest, on a fresh account set of that engine. A fixture that adds
// to SetUp returns when IsSkipped().
class EngineAccountSetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!IsSkipped()) m_set = TestAccountSet::Create(GetParam());
  }
  std::unique_ptr<TestAccountSet> m_set;
};

// 2009 and 2010 in calendar months, the ledger open from 2009 period 1, its
// entries and ICBal's FCheck (12, as created) matching: an account set the
// invariants checker finds nothing in.
std::unique_ptr<TestAccountSet> ConsistentAccountSet(contracts::Engine engine);

}  // namespace ostrel::testing
