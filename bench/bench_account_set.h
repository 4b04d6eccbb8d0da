// Account sets for the benchmarks: a fresh SQLite file in a temporary folder,
// or a fresh database on the PostgreSQL server named by OSTREL_TEST_PG. Both
// are removed when the object goes. The fillers write large amounts of rows in
// one statement each, on the engine itself (recursive CTE or generate_series),
// so that preparing a million rows takes seconds rather than minutes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contracts/database.h"
#include "temp_folder.h"

namespace ostrel::bench {

// True when the engine can be used in this run (PostgreSQL needs OSTREL_TEST_PG).
bool EngineAvailable(contracts::Engine engine);
using contracts::EngineName;

class BenchAccountSet {
 public:
  // A new, empty account set (the product's own schema) on the engine.
  static std::unique_ptr<BenchAccountSet> Create(contracts::Engine engine);
  ~BenchAccountSet();
  BenchAccountSet(const BenchAccountSet&) = delete;
  BenchAccountSet& operator=(const BenchAccountSet&) = delete;

  contracts::Engine GetEngine() const { return m_engine; }
  const std::string& ConnectString() const { return m_connectString; }
  // The login-context string a host hands to WinShow for this account set.
  std::string Context() const;
  std::unique_ptr<contracts::Connection> Open() const;

  // Calendar-month years firstYear .. firstYear + count - 1, 12 periods each.
  void AddCalendarYears(int32_t firstYear, int32_t count);
  // `count` balance rows of `year`, spread over periods 1..12 and distinct accounts.
  void AddBalanceRows(int32_t year, int32_t count);
  void SetProfile(const std::string& category, const std::string& key, const std::string& value);
  // Refreshes the planners' statistics after a bulk fill.
  void Analyze();

 private:
  BenchAccountSet() = default;
  contracts::Engine m_engine = contracts::Engine::SQLite;
  std::string m_connectString;
  std::unique_ptr<TempFolder> m_folder;  // SQLite: folder holding the file
  std::string m_database;                // PostgreSQL: database to drop
};

}  // namespace ostrel::bench
