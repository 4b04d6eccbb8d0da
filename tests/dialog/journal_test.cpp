// The save journal as the dialog writes it: one entry per committed save,
// newest first, naming the user of the login context and explaining every
// row the save changed; saves that do not commit leave none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/journal_table.h"
#include "contracts/save_journal.h"
#include "dialog_fixture.h"
#include "platform/error.h"
#include "saving_fakes.h"

namespace ostrel::testing {
namespace {

using contracts::JournalEntry;
using contracts::JournalState;
using contracts::PeriodBounds;

// An account set with the calendar years 2008 and 2009, the ledger starting
// in 2009 period 1, and balance rows for 2009; no journal table yet, like an
// account set from before the journal.
class JournalTest : public DialogEngineTest {
 protected:
  void SetUp() override {
    DialogEngineTest::SetUp();
    if (IsSkipped()) return;
    Fill();
  }

  void Fill() {
    set->AddCalendarYear(2008);
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", "1");
    set->SetProfile("GL", "PeriodCount", "12");
    set->AddBalanceRows(2009, 6);
  }

  // A fresh dialog on the same account set, as the host would open it again.
  void Reopen(const std::string& context) {
    form = std::make_unique<dialog::frmFiscal>();
    form->m_sToParse = context;
    form->m_strConnectString = set->ConnectString();
  }

  void OpenEditable() {
    ASSERT_TRUE(Open());
    if (form->chkMonth.Value() != 0) {
      ASSERT_TRUE(ClickCheck());
    }
  }

  void SaveWithOk() {
    AnswerOk();
    ASSERT_TRUE(ClickOK());
    ASSERT_FALSE(form->IsLoaded()) << "the save did not go through";
  }

  JournalState State() { return contracts::ReadJournalState(*set->Open()); }
  std::vector<JournalEntry> Journal() { return contracts::ReadJournal(*set->Open()); }
  bool JournalTableExists() { return contracts::JournalTableExists(*set->Open()); }
};

// What `before` becomes once the entry's changes are applied; equal to the
// state after the save exactly when the entry names every change, each with
// its true old value.
JournalState Apply(JournalState state, const JournalEntry& entry) {
  for (const auto& change : entry.periods) {
    const auto key = std::pair{change.year, change.period};
    const auto found = state.periods.find(key);
    if (change.before) {
      EXPECT_TRUE(found != state.periods.end() && found->second == *change.before)
          << "period " << change.year << "/" << change.period << ": the entry's old value is not what was stored";
    } else {
      EXPECT_TRUE(found == state.periods.end()) << "period " << change.year << "/" << change.period << " existed";
    }
    if (change.after) {
      state.periods[key] = *change.after;
    } else {
      state.periods.erase(key);
    }
  }
  for (const auto& change : entry.profile) {
    const auto key = std::pair{change.category, change.key};
    const auto found = state.profile.find(key);
    if (change.before) {
      EXPECT_TRUE(found != state.profile.end() && found->second == *change.before)
          << change.category << "/" << change.key << ": the entry's old value is not what was stored";
    } else {
      EXPECT_TRUE(found == state.profile.end()) << change.category << "/" << change.key << " existed";
    }
    if (change.after) {
      state.profile[key] = *change.after;
    } else {
      state.profile.erase(key);
    }
  }
  return state;
}

bool Same(const JournalState& a, const JournalState& b) {
  return a.periods == b.periods && a.profile == b.profile;
}

const contracts::PeriodChange* FindPeriod(const JournalEntry& entry, int year, int period) {
  for (const auto& change : entry.periods) {
    if (change.year == year && change.period == period) return &change;
  }
  return nullptr;
}

const contracts::ProfileChange* FindProfile(const JournalEntry& entry, const std::string& category,
                                            const std::string& key) {
  for (const auto& change : entry.profile) {
    if (change.category == category && change.key == key) return &change;
  }
  return nullptr;
}

TEST_P(JournalTest, EverySaveAddsOneEntryThatExplainsItsChanges) {
  const JournalState s0 = State();
  const std::string t0 = contracts::UtcNow();
  OpenEditable();
  ASSERT_TRUE(EditCell(4, "2009-03-15"));
  SaveWithOk();
  const JournalState s1 = State();
  const std::string t1 = contracts::UtcNow();

  // Another person, whose login context names no user id.
  Reopen("ConnectString={" + set->ConnectString() + "};UserName=审计员");
  OpenEditable();
  ASSERT_TRUE(EditCell(6, "2009-05-20"));
  SaveWithOk();
  const JournalState s2 = State();

  // OK with nothing changed still saves the settings, and says who did.
  Reopen(set->Context());
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickOK());
  ASSERT_FALSE(form->IsLoaded());
  const JournalState s3 = State();

  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_GT(journal[0].id, journal[1].id);
  EXPECT_GT(journal[1].id, journal[2].id);

  const JournalEntry& first = journal[2];
  EXPECT_EQ(first.user.name, "tester");
  EXPECT_EQ(first.user.id, "16394");
  EXPECT_GE(first.timeUtc, t0);
  EXPECT_LE(first.timeUtc, t1);
  EXPECT_EQ(first.multiplier, 12);
  EXPECT_EQ(first.startYear, 2009);
  EXPECT_TRUE(Same(Apply(s0, first), s1));
  // The commit dropped the year before the start year, row by row.
  int removed2008 = 0;
  for (const auto& change : first.periods) removed2008 += change.year == 2008 && !change.after;
  EXPECT_EQ(removed2008, 12);
  const auto* period3 = FindPeriod(first, 2009, 3);
  ASSERT_NE(period3, nullptr);
  EXPECT_EQ(period3->before->start, "2009-03-01 00:00:00");
  EXPECT_EQ(period3->after->start, "2009-03-15 00:00:00");
  const auto* count = FindProfile(first, "GL", "PeriodCount");
  EXPECT_EQ(count, nullptr) << "an entry that kept its value is listed";
  const auto* dates = FindProfile(first, "GL", "PeriodDates");
  ASSERT_NE(dates, nullptr);
  EXPECT_FALSE(dates->before.has_value()) << "the entry did not exist before";
  EXPECT_EQ(dates->after, contracts::StoredText("010102010315041505150615071508150915101511151215"));

  const JournalEntry& second = journal[1];
  EXPECT_EQ(second.user.name, "审计员");
  EXPECT_EQ(second.user.id, std::nullopt);
  EXPECT_TRUE(Same(Apply(s1, second), s2));
  for (const auto& change : second.periods) {
    EXPECT_TRUE(change.year == 2009 && change.period >= 4) << change.year << "/" << change.period;
  }
  ASSERT_EQ(second.profile.size(), 1u);
  EXPECT_EQ(second.profile[0].key, "PeriodDates");

  const JournalEntry& third = journal[0];
  EXPECT_TRUE(third.periods.empty());
  EXPECT_TRUE(third.profile.empty());
  EXPECT_EQ(third.user.name, "tester");
  EXPECT_TRUE(Same(s2, s3));
}

TEST_P(JournalTest, LayoutChangeFrom12To13Periods) {
  const JournalState s0 = State();
  OpenEditable();
  ASSERT_TRUE(ClickOpt13());
  SaveWithOk();

  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  const JournalEntry& entry = journal[0];
  EXPECT_EQ(entry.multiplier, 13);
  EXPECT_TRUE(Same(Apply(s0, entry), State()));
  const auto* added = FindPeriod(entry, 2009, 13);
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->before.has_value());
  ASSERT_TRUE(added->after.has_value());
  EXPECT_EQ(added->after->start, "2009-12-31 00:00:00");
  for (const char* category : {"GL", "PA"}) {
    SCOPED_TRACE(category);
    const auto* count = FindProfile(entry, category, "PeriodCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->after, contracts::StoredText("13"));
  }
  EXPECT_EQ(FindProfile(entry, "GL", "PeriodCount")->before, contracts::StoredText("12"));
}

// A closed ledger commits periods only: the entry has no profile change and
// no multiplier, since the save set none.
TEST_P(JournalTest, ClosedLedgerJournalsThePeriodsAlone) {
  set->SetProfile("GL", "Closed", "1");
  set->AddCalendarYear(2010);
  // OK with nothing changed writes nothing there and is no save: no entry.
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickOK());
  ASSERT_FALSE(form->IsLoaded());
  EXPECT_FALSE(form->m_bSaveSet);
  EXPECT_FALSE(JournalTableExists());

  Reopen(set->Context());
  const JournalState s0 = State();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickNode("2010a"));
  if (form->chkMonth.Value() != 0) {
    ASSERT_TRUE(ClickCheck());
  }
  ASSERT_TRUE(EditCell(5, "2010-04-10"));
  SaveWithOk();

  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  const JournalEntry& entry = journal[0];
  EXPECT_EQ(entry.multiplier, std::nullopt);
  EXPECT_TRUE(entry.profile.empty());
  EXPECT_EQ(entry.startYear, 2009);
  EXPECT_TRUE(Same(Apply(s0, entry), State()));
  const auto* period4 = FindPeriod(entry, 2010, 4);
  ASSERT_NE(period4, nullptr);
  EXPECT_EQ(period4->after->start, "2010-04-10 00:00:00");
}

// A balance table whose rows cannot feed the formula makes the rebuild fail.
void BreakBalanceTable(TestAccountSet& set) {
  set.DropTable("ICBal");
  set.Open()->Execute("CREATE TABLE ICBal (FPeriod INTEGER)");
}

// Refused and failed saves: no entry, and not even the table, which an older
// account set gets only with a save that commits.
TEST_P(JournalTest, SavesThatDoNotCommitLeaveNoEntry) {
  const struct {
    const char* name;
    std::function<void(JournalTest&, HostJournal&)> prepare;  // before Open
    std::function<void(JournalTest&)> edit;                   // after Open, before OK
    bool warned;                                              // a warning box, else the notation
  } cases[] = {
      {"the ledger module refuses",
       [](JournalTest& t, HostJournal& host) {
         t.set->SetProfile("GL", "Closed", "1");
         t.set->AddCalendarYear(2010);
         host.glCheck.flag = platform::Variant(false);
         host.glCheck.message = platform::Variant("总账已结账");
       },
       [](JournalTest& t) {
         ASSERT_TRUE(t.ClickNode("2010a"));
         if (t.form->chkMonth.Value() != 0) {
           ASSERT_TRUE(t.ClickCheck());
         }
         ASSERT_TRUE(t.EditCell(5, "2010-04-10"));
       },
       false},
      {"a start year that is no number", [](JournalTest&, HostJournal&) {},
       [](JournalTest& t) {
         if (t.form->chkMonth.Value() != 0) {
           ASSERT_TRUE(t.ClickCheck());
         }
         ASSERT_TRUE(t.EditCell(4, "2009-03-15"));
         t.form->txtCurYear.SetText("20o9");
       },
       true},
      {"the rebuild fails", [](JournalTest&, HostJournal&) {}, [](JournalTest& t) { BreakBalanceTable(*t.set); }, true},
      {"a profile write fails", [](JournalTest&, HostJournal& host) { host.profileFailAt = 3; }, [](JournalTest&) {},
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    Start(GetParam());
    Fill();
    RecordingHost host;
    row.prepare(*this, *host.journal);
    ASSERT_TRUE(Open());
    row.edit(*this);
    if (HasFatalFailure()) return;
    const JournalState before = State();
    if (row.warned) AnswerOk();
    ASSERT_TRUE(ClickOK());
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->m_bSaveSet);
    EXPECT_EQ(host.journal->notations.size(), row.warned ? 0u : 1u);
    EXPECT_FALSE(JournalTableExists());
    EXPECT_TRUE(Same(before, State()));
  }
}

// A start-year step stores the year it adds at once, outside any save: each
// added year has an entry of its own, written with it, naming who added it,
// its periods and nothing else; a step that adds nothing has none, and a
// year whose entry cannot be written is not added either.
TEST_P(JournalTest, StartYearStepsJournalEveryYearTheyAdd) {
  const struct {
    const char* what;
    std::vector<int> stored;  // the calendar years stored; the first is the start year
    int steps;
    bool asked;              // Close asks about the start year shown
    std::vector<int> added;  // in the order of the steps
    bool journalRefuses = false;
  } cases[] = {
      {"three steps down from the first stored year", {2026}, -3, true, {2025, 2024, 2023}},
      {"a step up into a gap", {2026, 2028}, 1, true, {2027}},
      {"a step down onto a stored year", {2027, 2026}, -1, true, {}},
      {"a journal that cannot take the entry", {2026}, -1, false, {}, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    Start(GetParam());
    for (const int year : row.stored) set->AddCalendarYear(year);
    set->SetProfile("GL", "StartYear", std::to_string(row.stored.front()));
    set->SetProfile("GL", "StartPeriod", "1");
    if (row.journalRefuses) {
      // A table of that name the entry does not fit: every insert fails.
      set->Open()->Execute(
          "CREATE TABLE t_PeriodJournal (FEntryID integer PRIMARY KEY, FTime text NOT NULL, FUserName text, "
          "FUserID text, FMultiplier integer, FStartYear integer, FPeriods text NOT NULL, FProfile text NOT NULL, "
          "FSealed text NOT NULL)");
    }
    const JournalState s0 = State();
    const std::string t0 = contracts::UtcNow();
    ASSERT_TRUE(Open());
    if (row.journalRefuses) AnswerOk();  // the step's failure
    SpinYear(row.steps);
    if (row.asked) AnswerNo();  // "是否保存修改？"
    ASSERT_TRUE(ClickClose());
    const std::string t1 = contracts::UtcNow();

    std::vector<int> years = row.stored;
    years.insert(years.end(), row.added.begin(), row.added.end());
    std::sort(years.begin(), years.end());
    EXPECT_EQ(StoredYears(), years);
    if (row.journalRefuses) {
      EXPECT_EQ(form->txtCurYear.Text(), "2026") << "the box went back";
      EXPECT_EQ(State().periods, s0.periods);
      continue;
    }
    auto journal = Journal();
    ASSERT_EQ(journal.size(), row.added.size());
    std::reverse(journal.begin(), journal.end());  // oldest first, as the steps went
    JournalState replayed = s0;
    for (std::size_t i = 0; i < journal.size(); ++i) {
      const JournalEntry& entry = journal[i];
      SCOPED_TRACE("entry of " + std::to_string(row.added[i]));
      EXPECT_EQ(entry.user.name, "tester");
      EXPECT_EQ(entry.user.id, "16394");
      EXPECT_GE(entry.timeUtc, t0);
      EXPECT_LE(entry.timeUtc, t1);
      EXPECT_EQ(entry.multiplier, 12) << "the step rebuilds FCheck with the ledger open";
      EXPECT_EQ(entry.startYear, row.stored.front());
      EXPECT_TRUE(entry.profile.empty());
      ASSERT_EQ(entry.periods.size(), 12u);
      for (const auto& change : entry.periods) {
        EXPECT_EQ(change.year, row.added[i]);
        EXPECT_FALSE(change.before.has_value());
      }
      replayed = Apply(replayed, entry);
    }
    EXPECT_TRUE(Same(replayed, State())) << "the entries do not explain every year added";
  }
}

// On tables made without NOT NULL, rows no change can name (a period of no
// year, on SQLite one of a year that is a word, a profile entry of no
// category) are read by nothing in a save but the journal, which leaves them
// out: OK with nothing changed and an edit both save, and each is journaled.
TEST_P(JournalTest, RowsWithoutAKeyNeverStopASave) {
  const bool sqlite = GetParam() == contracts::Engine::SQLite;
  Start(GetParam());
  set->DropTable("t_PeriodDate");
  set->DropTable("t_SystemProfile");
  {
    auto connection = set->Open();
    const std::string date = sqlite ? "DATETIME" : "timestamp";
    connection->Execute("CREATE TABLE t_PeriodDate (FYear INTEGER, FPeriod INTEGER, FStartDate " + date +
                        ", FEndDate " + date + ")");
    connection->Execute("CREATE TABLE t_SystemProfile (FCategory TEXT, FKey TEXT, FValue TEXT, FReadonly INTEGER)");
  }
  Fill();
  {
    auto connection = set->Open();
    connection->Execute("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate) VALUES (NULL, 1, ?)",
                        {"2030-01-01 00:00:00"});
    if (sqlite) {
      connection->Execute("INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate) VALUES ('第二年', 1, ?)",
                          {"2031-01-01 00:00:00"});
    }
    connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES (NULL, 'StartYear', '1999')");
    connection->Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', NULL, '1999')");
  }

  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickOK());
  ASSERT_FALSE(form->IsLoaded()) << "OK with nothing changed did not save";

  Reopen(set->Context());
  const JournalState s1 = State();
  OpenEditable();
  ASSERT_TRUE(EditCell(4, "2009-03-15"));
  SaveWithOk();

  const auto journal = Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_TRUE(journal[1].periods.empty());
  EXPECT_EQ(journal[1].startYear, 2009);
  const JournalEntry& edit = journal[0];
  EXPECT_TRUE(Same(Apply(s1, edit), State()));
  const auto* period3 = FindPeriod(edit, 2009, 3);
  ASSERT_NE(period3, nullptr);
  EXPECT_EQ(period3->after->start, "2009-03-15 00:00:00");
  EXPECT_EQ(set->StoredProfile("GL", "StartYear"), "2009");
}

INSTANTIATE_TEST_SUITE_P(Engines, JournalTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace
}  // namespace ostrel::testing
