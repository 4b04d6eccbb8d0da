// `ostrel history --verify` on real account sets of both engines: a journal
// whose digest chain is whole, then one tampering per row (a changed field,
// an erased digest, a removed, a moved, a forged entry, a cut tail with and
// without the kept head), each named at the first entry that no longer
// matches; entries older than the chain as its unverified start; and the
// head digest `history` prints for an auditor to keep.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>

#include "account_set_commands.h"
#include "contracts/journal_chain.h"
#include "contracts/journal_table.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using contracts::JournalEntry;
using contracts::StoredText;
using nlohmann::json;
using ::testing::HasSubstr;

class HistoryVerifyTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override { OSTREL_REQUIRE_ENGINE(GetParam()); }

  // A fresh account set whose journal holds `count` entries (ids 1..count),
  // each appended as a save appends it, one transaction each.
  void JournalOf(int count) {
    set = ConsistentAccountSet(GetParam());
    for (int i = 1; i <= count; ++i) Append("user" + std::to_string(i), i);
  }

  void Append(const std::string& user, int multiplier) {
    auto db = set->Open();
    db->Begin();
    contracts::UpgradeJournalTable(*db);
    JournalEntry entry;
    entry.timeUtc = "2026-12-22 09:0" + std::to_string(multiplier % 10) + ":00";
    entry.user = {StoredText(user), StoredText("7")};
    entry.multiplier = multiplier;
    entry.startYear = 2009;
    entry.periods = {{2009, 3,
                      contracts::PeriodBounds{StoredText("2009-03-01 00:00:00"), StoredText("2009-03-31 00:00:00")},
                      contracts::PeriodBounds{StoredText("2009-03-15 00:00:00"), StoredText("2009-04-14 00:00:00")}}};
    contracts::AppendJournalEntry(*db, entry);
    db->Commit();
  }

  json Verify(const std::vector<std::string>& extra, int expectedExit) {
    std::vector<std::string> args = {"--verify", "--json", "--lang", "en"};
    args.insert(args.end(), extra.begin(), extra.end());
    const LauncherRun run = RunOn(*set, "history", args);
    EXPECT_EQ(run.exitStatus, expectedExit) << run.out << run.err;
    return json::parse(run.out, nullptr, false);
  }

  std::string Head() {
    const LauncherRun run = RunOn(*set, "history", {"--json"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const json report = json::parse(run.out);
    return report["head"].is_string() ? report["head"].get<std::string>() : std::string();
  }

  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }

  std::unique_ptr<TestAccountSet> set;
};

TEST_P(HistoryVerifyTest, EveryTamperingIsNamedAtTheFirstEntryThatNoLongerMatches) {
  // Moves entry 2 to id 3 and entry 3 to id 2 (a key at a time: both engines
  // check the key row by row).
  const std::vector<std::string> swap = {"UPDATE t_PeriodJournal SET FEntryID = 1000 WHERE FEntryID = 2",
                                         "UPDATE t_PeriodJournal SET FEntryID = 2 WHERE FEntryID = 3",
                                         "UPDATE t_PeriodJournal SET FEntryID = 3 WHERE FEntryID = 1000"};
  const std::string forgery =
      "INSERT INTO t_PeriodJournal (FTime, FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile%1) "
      "VALUES ('2026-12-23 10:00:00', 'mallory', '7', 12, 2009, '[]', '[]'%2)";
  const auto forge = [&](const std::string& column, const std::string& value) {
    std::string sql = forgery;
    sql.replace(sql.find("%1"), 2, column);
    sql.replace(sql.find("%2"), 2, value);
    return sql;
  };
  const struct {
    const char* what;
    std::vector<std::string> tamper;
    bool withHead;  // --head with the head kept before the tampering
    const char* chain;
    std::optional<int64_t> brokenAt;
  } cases[] = {
      {"untouched", {}, true, "whole", std::nullopt},
      {"a changed user", {"UPDATE t_PeriodJournal SET FUserName = 'mallory' WHERE FEntryID = 2"}, false, "broken", 2},
      {"a changed multiplier", {"UPDATE t_PeriodJournal SET FMultiplier = 13 WHERE FEntryID = 3"}, false, "broken", 3},
      {"a changed period list", {"UPDATE t_PeriodJournal SET FPeriods = '[]' WHERE FEntryID = 1"}, false, "broken", 1},
      {"an erased digest in the middle",
       {"UPDATE t_PeriodJournal SET FDigest = NULL WHERE FEntryID = 2"},
       false,
       "broken",
       2},
      {"a removed middle entry", {"DELETE FROM t_PeriodJournal WHERE FEntryID = 2"}, false, "broken", 3},
      {"two entries swapped", swap, false, "broken", 2},
      {"an appended forgery without the chain", {forge("", "")}, false, "broken", 5},
      {"an appended forgery with a made-up digest",
       {forge(", FDigest", ", '" + std::string(64, 'a') + "'")},
       false,
       "broken",
       5},
      {"a cut tail, no head kept", {"DELETE FROM t_PeriodJournal WHERE FEntryID = 4"}, false, "whole", std::nullopt},
      {"a cut tail, found by the kept head",
       {"DELETE FROM t_PeriodJournal WHERE FEntryID >= 3"},
       true,
       "cut",
       std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    JournalOf(4);
    const std::string head = Head();
    ASSERT_EQ(head.size(), 64u);
    for (const std::string& sql : row.tamper) set->Open()->Execute(sql);
    std::vector<std::string> extra;
    if (row.withHead) extra = {"--head", head};
    const int exit = std::string(row.chain) == "whole" ? 0 : 1;
    const json verdict = Verify(extra, exit);
    ASSERT_TRUE(verdict.is_object());
    EXPECT_EQ(verdict["chain"], row.chain);
    EXPECT_EQ(verdict["brokenAt"], row.brokenAt ? json(*row.brokenAt) : json(nullptr));
    EXPECT_EQ(verdict["unverified"], 0);
  }
}

// The verdicts as a person reads them, in each language; the head a person
// kept stays valid while later saves extend the chain.
TEST_P(HistoryVerifyTest, VerdictsInThePersonsLanguage) {
  JournalOf(3);
  const std::string head = Head();
  Append("user4", 4);
  const struct {
    const char* language;
    std::string whole;
    std::string headLine;
    std::string broken;
    std::string cut;
  } cases[] = {
      {"en", "The journal's chain is whole: 4 entries match it.", "Head digest: ",
       "The journal's chain breaks at entry 3: this entry was changed or inserted", "The kept head " + head},
      {"chs", "保存记录链完整：4 条记录与摘要链相符。", "链头摘要：", "保存记录链在第 3 条记录处断开",
       "留存的链头 " + head},
      {"cht", "儲存記錄鏈完整：4 筆記錄與摘要鏈相符。", "鏈頭摘要：", "儲存記錄鏈在第 3 筆記錄處斷開",
       "留存的鏈頭 " + head},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.language);
    const LauncherRun whole = RunOn(*set, "history", {"--verify", "--head", head, "--lang", row.language});
    EXPECT_EQ(whole.exitStatus, 0) << whole.out << whole.err;
    EXPECT_THAT(whole.out, HasSubstr(row.whole));
    const LauncherRun listed = RunOn(*set, "history", {"--lang", row.language});
    EXPECT_THAT(listed.out, HasSubstr(row.headLine + Head()));
  }
  set->Open()->Execute("UPDATE t_PeriodJournal SET FUserName = 'mallory' WHERE FEntryID = 3");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.language);
    const LauncherRun broken = RunOn(*set, "history", {"--verify", "--lang", row.language});
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_THAT(broken.out, HasSubstr(row.broken));
  }
  set->Open()->Execute("DELETE FROM t_PeriodJournal WHERE FEntryID >= 3");
  for (const auto& row : cases) {
    SCOPED_TRACE(row.language);
    const LauncherRun cut = RunOn(*set, "history", {"--verify", "--head", Upper(head), "--lang", row.language});
    EXPECT_EQ(cut.exitStatus, 1) << cut.out;
    EXPECT_THAT(cut.out, HasSubstr(row.cut));
  }
}

// Entries of a table made before the chain carry no digest: the first save
// after them adds the column in its transaction and starts the chain; the
// older entries are its unverified start, never tampering.
TEST_P(HistoryVerifyTest, EntriesOlderThanTheChainAreItsUnverifiedStart) {
  set = ConsistentAccountSet(GetParam());
  {
    auto db = set->Open();
    // The table as the journal made it before the chain.
    db->Execute(GetParam() == Engine::PostgreSQL
                    ? "CREATE TABLE t_PeriodJournal (FEntryID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                      "FTime timestamp NOT NULL, FUserName text, FUserID text, FMultiplier integer, FStartYear "
                      "integer, FPeriods text NOT NULL, FProfile text NOT NULL)"
                    : "CREATE TABLE t_PeriodJournal (FEntryID INTEGER PRIMARY KEY, FTime DATETIME NOT NULL, "
                      "FUserName TEXT, FUserID TEXT, FMultiplier INTEGER, FStartYear INTEGER, FPeriods TEXT NOT "
                      "NULL, FProfile TEXT NOT NULL)");
    for (int i = 0; i < 2; ++i) {
      db->Execute(
          "INSERT INTO t_PeriodJournal (FTime, FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile) "
          "VALUES ('2025-01-01 00:00:00', 'old', '1', 12, 2009, '[]', '[]')");
    }
  }
  EXPECT_FALSE(contracts::JournalHasDigests(*set->Open()));
  const json before = Verify({}, 0);
  EXPECT_EQ(before["unverified"], 2);
  EXPECT_EQ(before["verified"], 0);
  EXPECT_TRUE(before["head"].is_null());
  EXPECT_FALSE(contracts::JournalHasDigests(*set->Open())) << "verifying changed the account set";

  Append("new", 5);
  Append("new", 6);
  EXPECT_TRUE(contracts::JournalHasDigests(*set->Open()));
  const json after = Verify({}, 0);
  EXPECT_EQ(after["chain"], "whole");
  EXPECT_EQ(after["unverified"], 2);
  EXPECT_EQ(after["verified"], 2);
  const LauncherRun run = RunOn(*set, "history", {"--verify", "--lang", "en"});
  EXPECT_THAT(run.out, HasSubstr("The earliest 2 entries were written before the digest chain"));

  // Once the chain has begun, an entry without a digest is no longer old.
  set->Open()->Execute("UPDATE t_PeriodJournal SET FUserName = 'changed' WHERE FEntryID = 1");
  EXPECT_EQ(Verify({}, 0)["chain"], "whole") << "an unverified entry cannot be checked";
  set->Open()->Execute(
      "INSERT INTO t_PeriodJournal (FTime, FUserName, FPeriods, FProfile) VALUES ('2026-12-23 10:00:00', 'x', '[]', "
      "'[]')");
  EXPECT_EQ(Verify({}, 1)["brokenAt"], 5);
}

// The chain of real saves: the dialog's save and a year the start-year step
// added, through the launcher.
TEST_P(HistoryVerifyTest, RealSavesKeepTheChain) {
  set = ConsistentAccountSet(GetParam());
  for (const char* user : {"甲", "bob"}) {
    TempFile script(std::string("{\"edit\": [6, 2], \"text\": \"2009-05-2") + (user[0] == 'b' ? "0" : "1") +
                    "\"}\n{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n");
    const LauncherRun run = RunOn(*set, "open", {"--user", user, "--script", script.Path(), "--lang", "chs"});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  }
  const json verdict = Verify({}, 0);
  EXPECT_EQ(verdict["chain"], "whole");
  EXPECT_EQ(verdict["verified"], 2);
  EXPECT_EQ(verdict["head"], Head());
}

INSTANTIATE_TEST_SUITE_P(Engines, HistoryVerifyTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
