// The save journal's pieces: the comparison of two states, what a save's
// journal reads (the rows the save can change, never every stored year), and
// the table on every engine (its upgrade, an entry written and read back with
// every kind of side, a missing table read as an empty journal).
#include "contracts/save_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contracts/journal_table.h"
#include "contracts/save_scope.h"
#include "platform/error.h"
#include "support/account_sets.h"
#include "support/statement_recorder.h"

namespace ostrel::contracts {
namespace {

// Exercises the two halves of the save journal. DiffJournalStates turns a state before and a state
// after into lists of changes, tested purely in memory; the journal table is upgraded, appended to
// and read back on each engine. Both halves depend on telling an entry that is absent from one
// that exists with a Null value, which the expected changes express with nested optionals.
PeriodBounds Bounds(const char* start, const char* end) {
  return {StoredText(start), StoredText(end)};
}
// A profile side that exists with a Null value (an outer nullopt means the
// entry did not exist).
std::optional<StoredText> NullValue() {
  // The in_place tag fills the outer optional with a default, Null StoredText. Returning
  // std::nullopt here would leave the outer one empty and turn the meaning into "no such entry".
  return std::optional<StoredText>(std::in_place);
}

TEST(SaveJournalDiff, EveryKindOfChangeIsListedInKeyOrder) {
  JournalState base;
  base.periods[{2009, 1}] = Bounds("2009-01-01 00:00:00", "2009-01-31 00:00:00");
  base.periods[{2009, 2}] = Bounds("2009-02-01 00:00:00", "2009-02-28 00:00:00");
  base.profile[{"GL", "StartYear"}] = StoredText("2009");
  // This creates the key with a Null value; the entry exists, unlike PA/StartYear, which base
  // lacks.
  base.profile[{"GL", "Note"}] = std::nullopt;

  // Each case edits a copy of base and lists the changes expected from it, the old side before the
  // new side.
  const struct {
    const char* name;
    std::function<void(JournalState&)> change;
    std::vector<PeriodChange> periods;
    std::vector<ProfileChange> profile;
  } cases[] = {
      {"nothing", [](JournalState&) {}, {}, {}},
      {"a start moves",
       [](JournalState& s) {
         // Only the start moves, yet the change carries both bounds on both sides, so the
         // unchanged end 2009-02-28 appears twice.
         s.periods[{2009, 2}].start = "2009-02-03 00:00:00";
       },
       {{2009, 2, Bounds("2009-02-01 00:00:00", "2009-02-28 00:00:00"),
         Bounds("2009-02-03 00:00:00", "2009-02-28 00:00:00")}},
       {}},
      {"a date becomes Null",
       [](JournalState& s) {
         s.periods[{2009, 1}].end = std::nullopt;
       },
       {{2009, 1, Bounds("2009-01-01 00:00:00", "2009-01-31 00:00:00"),
         PeriodBounds{StoredText("2009-01-01 00:00:00"), std::nullopt}}},
       {}},
      {"rows added and removed, in key order",
       [](JournalState& s) {
         // The removal comes first here, but 2008/12 is expected ahead of 2009/1: the list follows
         // the keys, not the order of edits. An empty old side marks an added row, an empty new
         // side a removed one.
         s.periods.erase({2009, 1});
         s.periods[{2008, 12}] = Bounds("2008-12-01 00:00:00", "2008-12-31 00:00:00");
       },
       {{2008, 12, std::nullopt, Bounds("2008-12-01 00:00:00", "2008-12-31 00:00:00")},
        {2009, 1, Bounds("2009-01-01 00:00:00", "2009-01-31 00:00:00"), std::nullopt}},
       {}},
      {"profile entries: changed, added, a Null value given one, removed",
       [](JournalState& s) {
         s.profile[{"GL", "StartYear"}] = StoredText("2010");
         s.profile[{"PA", "StartYear"}] = StoredText("2010");
         s.profile[{"GL", "Note"}] = StoredText("");
         // Removing the key and adding it again must still give a single change from 2009 to 2010,
         // because only the two end states are compared.
         s.profile.erase({"GL", "StartYear"});
         s.profile[{"GL", "StartYear"}] = StoredText("2010");
       },
       {},
       {{"GL", "Note", NullValue(), std::optional<StoredText>(StoredText(""))},
        {"GL", "StartYear", StoredText("2009"), StoredText("2010")},
        {"PA", "StartYear", std::nullopt, StoredText("2010")}}},
      {"a profile entry removed",
       [](JournalState& s) {
         // The old side is an existing Null and the new side is absent. With a single level of
         // optional the two would be equal and the removal would go unnoticed.
         s.profile.erase({"GL", "Note"});
       },
       {},
       {{"GL", "Note", NullValue(), std::nullopt}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    JournalState after = base;
    row.change(after);
    JournalEntry entry;
    DiffJournalStates(base, after, entry);
    EXPECT_EQ(entry.periods, row.periods);
    EXPECT_EQ(entry.profile, row.profile);
  }
}

class SaveJournalReads : public testing::EngineTest {};

// A save of 2011 that commits periods with the start year 2011: its batch
// deletes 2009 and 2010, and it changes a period of 2011. On 3 and on 120
// stored years the journal sends the same statements, each read of the
// period table by year, and its entry lists exactly those changes.
TEST_P(SaveJournalReads, TheStatementsDoNotGrowWithTheStoredYears) {
  auto journalOfASave = [this](int years, JournalEntry& entry) {
    auto set = testing::ConsistentAccountSet(GetParam());
    set->AddCalendarYearRange(2011, 2008 + years);
    auto connection = set->Open();
    SaveScope scope(*connection, set->ConnectString());
    testing::StatementRecorder recorder;
    SaveJournal journal(*connection, {2011}, 2011);
    std::vector<std::string> statements = recorder.Take();
    connection->Execute("DELETE FROM t_PeriodDate WHERE FYear < ?", {2011});
    connection->Execute("UPDATE t_PeriodDate SET FStartDate = ? WHERE FYear = ? AND FPeriod = ?",
                        {"2011-03-15 00:00:00", 2011, 3});
    connection->Execute("UPDATE t_SystemProfile SET FValue = ? WHERE FCategory = 'GL' AND FKey = 'StartYear'",
                        {"2011"});
    recorder.Take();
    entry = journal.Append({StoredText("tester"), std::nullopt}, 12);
    for (std::string& sql : recorder.Take()) statements.push_back(std::move(sql));
    return statements;
  };
  JournalEntry few;
  JournalEntry many;
  const std::vector<std::string> fewStatements = journalOfASave(3, few);
  const std::vector<std::string> manyStatements = journalOfASave(120, many);
  EXPECT_EQ(fewStatements, manyStatements);
  for (const std::string& sql : manyStatements) {
    SCOPED_TRACE(sql);
    if (sql.find("t_PeriodDate") != std::string::npos) {
      EXPECT_NE(sql.find("WHERE FYear"), std::string::npos);
    }
    if (sql.find("t_SystemProfile") != std::string::npos) {
      EXPECT_NE(sql.find("WHERE FCategory"), std::string::npos);
    }
  }

  for (const JournalEntry* entry : {&few, &many}) {
    SCOPED_TRACE(entry == &few ? "3 years" : "120 years");
    EXPECT_EQ(entry->startYear, 2011);
    int removed = 0;
    for (const PeriodChange& change : entry->periods) {
      SCOPED_TRACE(std::to_string(change.year) + "/" + std::to_string(change.period));
      if (change.year < 2011) {
        EXPECT_TRUE(change.before.has_value());
        EXPECT_FALSE(change.after.has_value());
        ++removed;
      } else {
        EXPECT_EQ(change.year, 2011);
        EXPECT_EQ(change.period, 3);
        ASSERT_TRUE(change.before && change.after);
        EXPECT_EQ(change.after->start, "2011-03-15 00:00:00");
      }
    }
    EXPECT_EQ(removed, 24) << "2009 and 2010, row by row";
    ASSERT_EQ(entry->profile.size(), 1u);
    EXPECT_EQ(entry->profile[0].key, "StartYear");
    EXPECT_EQ(entry->profile[0].before, std::optional<StoredText>("2009"));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveJournalReads, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

class JournalTableTest : public testing::EngineTest {};

TEST_P(JournalTableTest, EntriesComeBackAsWrittenNewestFirst) {
  auto set = testing::TestAccountSet::Create(GetParam());
  auto db = set->Open();
  EXPECT_FALSE(JournalTableExists(*db));
  EXPECT_TRUE(ReadJournal(*db).empty());
  EXPECT_FALSE(JournalTableExists(*db)) << "reading created the table";

  JournalEntry full;
  full.timeUtc = "2026-12-22 08:59:01";
  // Non-ASCII characters and quotation marks must survive the trip through the table unchanged.
  full.user = {StoredText("会计 \"甲\""), StoredText("7")};
  full.multiplier = 13;
  full.startYear = 2009;
  // Period 2009/13 stands before 2008/1 on purpose: the table must return the list in the order
  // written, without sorting it. The sides cover an absent row, full bounds and a Null end date.
  full.periods = {{2009, 13, std::nullopt, PeriodBounds{StoredText("2009-12-31 00:00:00"), std::nullopt}},
                  {2008, 1, Bounds("2008-01-01 00:00:00", "2008-01-31 00:00:00"), std::nullopt}};
  full.profile = {{"GL", "PeriodCount", StoredText("12"), StoredText("13")},
                  {"GL", "Note", NullValue(), std::nullopt},
                  {"PA", "StartYear", std::nullopt, StoredText("2009")}};
  // Only the time is set, so the other fields must come back unset, not as zero or as empty text.
  JournalEntry bare;
  bare.timeUtc = "2026-12-22 09:00:00";

  UpgradeJournalTable(*db);
  full.id = AppendJournalEntry(*db, full);
  // An upgrade of an account set that has the table keeps its rows.
  UpgradeJournalTable(*db);
  bare.id = AppendJournalEntry(*db, bare);
  EXPECT_GT(bare.id, full.id);

  // Reads through a second connection, so the entries must be visible beyond the one that wrote
  // them.
  const auto journal = ReadJournal(*set->Open());
  ASSERT_EQ(journal.size(), 2u);
  const JournalEntry& newest = journal[0];
  EXPECT_EQ(newest.id, bare.id);
  EXPECT_EQ(newest.timeUtc, bare.timeUtc);
  EXPECT_EQ(newest.user.name, std::nullopt);
  EXPECT_EQ(newest.user.id, std::nullopt);
  EXPECT_EQ(newest.multiplier, std::nullopt);
  EXPECT_EQ(newest.startYear, std::nullopt);
  EXPECT_TRUE(newest.periods.empty());
  EXPECT_TRUE(newest.profile.empty());
  const JournalEntry& oldest = journal[1];
  EXPECT_EQ(oldest.id, full.id);
  EXPECT_EQ(oldest.timeUtc, full.timeUtc);
  EXPECT_EQ(oldest.user.name, full.user.name);
  EXPECT_EQ(oldest.user.id, full.user.id);
  EXPECT_EQ(oldest.multiplier, 13);
  EXPECT_EQ(oldest.startYear, 2009);
  EXPECT_EQ(oldest.periods, full.periods);
  EXPECT_EQ(oldest.profile, full.profile);
}

// Texts that are not UTF-8 (a stored value another program wrote, a user
// name from a host in another encoding) neither fail the save's entry nor
// come back changed: values exactly on every engine, the user exactly where
// the database takes any bytes and with each stray byte as \xNN where it
// takes UTF-8 only.
TEST_P(JournalTableTest, TextsThatAreNotUtf8AreKeptExactlyOrEscaped) {
  auto set = testing::TestAccountSet::Create(GetParam());
  auto db = set->Open();
  JournalEntry entry;
  entry.timeUtc = "2026-12-22 08:59:01";
  entry.user = {StoredText("gb\xd5\xc5\xc8\xfd"), StoredText("\xff")};
  entry.periods = {{2009, 1, Bounds("2009-01-01 00:00:00", "2009-01-31 00:00:00"),
                    PeriodBounds{StoredText("2009-01-0\xd5"), std::nullopt}}};
  entry.profile = {{"GL", "PeriodDates", StoredText("0101\xd5\xc5"), StoredText("0102")},
                   {"GL", "Note", std::nullopt, StoredText("{\"bytes\": \"31\"}")}};
  UpgradeJournalTable(*db);
  AppendJournalEntry(*db, entry);
  const auto journal = ReadJournal(*db);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].periods, entry.periods);
  EXPECT_EQ(journal[0].profile, entry.profile);
  if (GetParam() == contracts::Engine::SQLite) {
    EXPECT_EQ(journal[0].user.name, entry.user.name);
    EXPECT_EQ(journal[0].user.id, entry.user.id);
  } else {
    EXPECT_EQ(journal[0].user.name, StoredText("gb\\xD5\\xC5\\xC8\\xFD"));
    EXPECT_EQ(journal[0].user.id, StoredText("\\xFF"));
  }
}

// A journal row that someone edited by hand into something else is an entry
// told as unreadable, with a number, instead of a made-up history; the rows
// around it are read as always.
TEST_P(JournalTableTest, AnUnreadableChangeListIsToldAndTheOtherEntriesRead) {
  auto set = testing::TestAccountSet::Create(GetParam());
  auto db = set->Open();
  UpgradeJournalTable(*db);
  for (const char* periods : {"not json", "{\"year\": 2009}", "[{\"year\": \"x\", \"period\": 1}]"}) {
    SCOPED_TRACE(periods);
    db->Execute("DELETE FROM t_PeriodJournal");
    for (const char* list : {"[]", periods, "[]"}) {
      db->Execute("INSERT INTO t_PeriodJournal (FTime, FUserName, FPeriods, FProfile) VALUES (?, ?, ?, ?)",
                  {"2026-12-22 09:00:00", "甲", list, "[]"});
    }
    const std::vector<JournalEntry> journal = ReadJournal(*db);
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_FALSE(journal[0].unreadable.has_value());
    EXPECT_FALSE(journal[2].unreadable.has_value());
    ASSERT_TRUE(journal[1].unreadable.has_value());
    EXPECT_EQ(journal[1].unreadable->Number(), platform::kErrDatabase);
    EXPECT_TRUE(journal[1].periods.empty());
    EXPECT_EQ(journal[1].user.name, StoredText("甲"));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, JournalTableTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::contracts
