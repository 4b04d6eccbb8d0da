// The save's rebuild of ICBal.FCheck finds the column and its index in
// whatever state an earlier save, an older build or a hand left them. Whatever
// it keeps, the account set afterwards is the one a full rebuild (drop both,
// add both) gives: same schema, same values, the invariants hold.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "contracts/dialect.h"
#include "snapshot.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using contracts::Connection;
using contracts::Engine;

class BalanceCheckStatesTest : public EngineTest {
 protected:
  // An account set with the same balance rows the tests start from; FCheck
  // and its index as CreateAccountSchema makes them (multiplier 12).
  static std::unique_ptr<TestAccountSet> FreshSet() {
    auto set = TestAccountSet::Create(GetParam());
    set->AddBalanceRows(2009, 14);
    set->AddBalanceRows(2010, 3);
    return set;
  }

  // The state after a full rebuild to `multiplier`: column and index dropped,
  // then the rebuild adds both from nothing.
  const AccountSnapshot& Reference(int multiplier) {
    auto found = m_references.find(multiplier);
    if (found != m_references.end()) return found->second;
    auto set = FreshSet();
    auto connection = set->Open();
    connection->ExecuteBatch({{"DROP INDEX idx_icbal_FCheck", {}}, {"ALTER TABLE ICBal DROP COLUMN FCheck", {}}});
    connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, multiplier));
    return m_references.emplace(multiplier, TakeSnapshot(*connection)).first->second;
  }

  std::map<int, AccountSnapshot> m_references;
};

TEST_P(BalanceCheckStatesTest, RebuildKeepsWhatIsRightAndEndsAsAFullRebuildDoes) {
  const bool sqlite = GetParam() == Engine::SQLite;
  const std::string generated = sqlite ? "VIRTUAL" : "STORED";
  struct Case {
    const char* name;
    std::vector<std::string> damage;  // run on the fresh set before the save
    int columnRightFor;               // the multiplier whose values this state already holds (0: none)
    bool indexRight;                  // the index is already the rebuild's
    int rebuiltTo = 0;                // a save's rebuild to this multiplier before the damage (0: none)
    bool olderForm = false;           // right values in a form the rebuild turns into its own
  };
  std::vector<Case> cases = {
      {"column and index as a save leaves them", {}, 12, true},
      {"the other multiplier, as a save leaves it", {}, 13, true, 13},
      {"column missing", {"DROP INDEX idx_icbal_FCheck", "ALTER TABLE ICBal DROP COLUMN FCheck"}, 0, false},
      {"index missing", {"DROP INDEX idx_icbal_FCheck"}, 12, false},
      {"index on another column",
       {"DROP INDEX idx_icbal_FCheck", "CREATE INDEX idx_icbal_FCheck ON ICBal (FYear)"},
       12,
       false},
      {"index over two columns",
       {"DROP INDEX idx_icbal_FCheck", "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck, FAccountID)"},
       12,
       false},
      {"index on part of the rows",
       {"DROP INDEX idx_icbal_FCheck", "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck) WHERE FPeriod > 1"},
       12,
       false},
      {"index descending",
       {"DROP INDEX idx_icbal_FCheck", "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck DESC)"},
       12,
       false},
      // Every value right today, but a plain column: rows added later get none.
      {"plain column holding the values",
       {"DROP INDEX idx_icbal_FCheck", "ALTER TABLE ICBal DROP COLUMN FCheck",
        "ALTER TABLE ICBal ADD COLUMN FCheck INTEGER", "UPDATE ICBal SET FCheck = FYear*12+FPeriod",
        "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)"},
       0,
       true},
      {"generated column of another type",
       {"DROP INDEX idx_icbal_FCheck", "ALTER TABLE ICBal DROP COLUMN FCheck",
        std::string("ALTER TABLE ICBal ADD COLUMN FCheck ") + (sqlite ? "REAL" : "bigint") +
            " GENERATED ALWAYS AS (FYear*12+FPeriod) " + generated,
        "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)"},
       0,
       true},
  };
  if (!sqlite) {
    // PostgreSQL's check column was a generated one before it was kept by a
    // trigger; its values are right, and it becomes the kept form without a
    // recomputation or a new column number.
    cases.push_back({"generated column as older builds left it",
                     {"DROP INDEX idx_icbal_FCheck", "ALTER TABLE ICBal DROP COLUMN FCheck",
                      "ALTER TABLE ICBal ADD COLUMN FCheck integer GENERATED ALWAYS AS (FYear*12+FPeriod) STORED",
                      "CREATE INDEX idx_icbal_FCheck ON ICBal (FCheck)"},
                     12,
                     true,
                     0,
                     true});
    // The values right and the trigger in place, but nothing holds the rows
    // to them.
    cases.push_back(
        {"kept column without its constraint", {"ALTER TABLE ICBal DROP CONSTRAINT ck_icbal_fcheck"}, 0, true});
    cases.push_back(
        {"kept column with its trigger disabled", {"ALTER TABLE ICBal DISABLE TRIGGER zz_icbal_fcheck"}, 0, true});
  }
  for (const auto& row : cases) {
    for (const int multiplier : {12, 13}) {
      SCOPED_TRACE(std::string(row.name) + ", rebuilt to " + std::to_string(multiplier));
      auto set = FreshSet();
      auto connection = set->Open();
      if (row.rebuiltTo != 0) {
        connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, row.rebuiltTo));
      }
      for (const auto& sql : row.damage) connection->Execute(sql);

      const auto statements = connection->GetDialect().RebuildBalanceCheck(*connection, multiplier);
      const bool columnRight = row.columnRightFor == multiplier;
      if (columnRight && row.indexRight && !row.olderForm) {
        EXPECT_TRUE(statements.empty()) << statements.front().sql;
      } else {
        EXPECT_FALSE(statements.empty());
      }
      for (const auto& statement : statements) {
        if (columnRight) {
          // Right values are neither recomputed nor added again.
          for (const char* recomputes : {"USING", "ADD COLUMN", "DROP COLUMN"}) {
            EXPECT_EQ(statement.sql.find(recomputes), std::string::npos) << statement.sql;
          }
        }
      }
      connection->ExecuteBatch(statements);

      const AccountSnapshot after = TakeSnapshot(*connection);
      const AccountSnapshot& reference = Reference(multiplier);
      EXPECT_EQ(after.schema, reference.schema) << after.Difference(reference);
      EXPECT_EQ(after.balance, reference.balance) << after.Difference(reference);
      for (const auto& problem : CheckInvariants(*connection, multiplier)) ADD_FAILURE() << problem;
      // A row written after the save gets its value from the column itself.
      connection->Execute("INSERT INTO ICBal (FYear, FPeriod, FAccountID) VALUES (2011, 5, 99)");
      EXPECT_EQ(connection->Query("SELECT FCheck FROM ICBal WHERE FYear = 2011")->Field(0).ToText(),
                std::to_string(2011 * multiplier + 5));
      // And the next save with the same multiplier changes nothing.
      EXPECT_TRUE(connection->GetDialect().RebuildBalanceCheck(*connection, multiplier).empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BalanceCheckStatesTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
