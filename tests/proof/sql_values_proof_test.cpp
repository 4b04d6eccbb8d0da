// Outside texts that reach SQL (profile categories, keys and values, the start
// year's text, the login context) travel as values: no table or row changes
// beyond the intended value, and a stored value reads back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "contracts/journal_table.h"
#include "dialog_fixture.h"
#include "host/system_profile.h"
#include "platform/error.h"
#include "platform/text.h"
#include "proof_report.h"
#include "support/account_sets.h"

namespace ostrel::proof {
namespace {

using contracts::Engine;
using testing::DialogEngineTest;

// Every table of the account set with all its rows as text, sorted, so that
// two snapshots compare equal exactly when nothing changed.
using Snapshot = std::map<std::string, std::vector<std::string>>;

// Reads the committed state over a connection of its own instead of the dialog's. It asks the
// engine's catalog for the table names, then reads each table in full, so a table the test knows
// nothing about is watched too.
Snapshot TakeSnapshot(const testing::TestAccountSet& set) {
  auto connection = set.Open();
  // Each engine keeps its list of tables elsewhere. The filter on public keeps PostgreSQL's own
  // catalog tables out of the comparison.
  const char* tables = set.GetEngine() == Engine::SQLite
                           ? "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
                           : "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                             "ORDER BY 1";
  Snapshot snapshot;
  // The names are gathered in full first, so the catalog's record set is gone before the per-table
  // queries start on the same connection.
  std::vector<std::string> names;
  for (auto rs = connection->Query(tables); !rs->Eof(); rs->MoveNext()) names.push_back(rs->Field(0).ToText());
  for (const std::string& name : names) {
    // Keyed in lower case: PostgreSQL's catalog folds the names.
    std::vector<std::string>& rows = snapshot[platform::ToLowerAscii(name)];
    // Names come from the catalog; quoted, never taken from the input.
    for (auto rs = connection->Query("SELECT * FROM \"" + name + "\""); !rs->Eof(); rs->MoveNext()) {
      std::string row;
      for (int i = 0; i < rs->FieldCount(); ++i) {
        const platform::Variant& value = rs->Field(i);
        // A Null is spelled out so that it differs from an empty text. The "|" after each field
        // also lets ProfileEntriesStoreTheValueAndNothingElse pick out rows by their first two
        // fields.
        row += (value.IsNull() ? std::string("<null>") : value.ToText()) + "|";
      }
      rows.push_back(row);
    }
    // Without an ORDER BY the engine may return rows in a different order each time, and equal
    // tables would then compare as different.
    std::sort(rows.begin(), rows.end());
  }
  return snapshot;
}

// The tables whose rows differ.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after) {
  // The first pass catches tables that are new or hold other rows, the second those that vanished.
  // After a dropped t_PeriodDate the list holds "t_perioddate (gone)".
  std::vector<std::string> names;
  for (const auto& [name, rows] : after) {
    if (before.count(name) == 0 || before.at(name) != rows) names.push_back(name);
  }
  for (const auto& [name, rows] : before) {
    if (after.count(name) == 0) names.push_back(name + " (gone)");
  }
  return names;
}

// An empty list becomes "nothing", so that an outcome still reads as a sentence when no table
// differs.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "nothing" : text;
}

class BadSqlValue : public DialogEngineTest {
 protected:
  // The period rows come from the number and the profile from the text, so a test can store a
  // start year that is no year beside valid periods.
  void StartYear(int year, const std::string& startYear) {
    set->AddCalendarYear(year);
    set->SetProfile("GL", "StartYear", startYear);
    set->SetProfile("GL", "StartPeriod", "1");
    set->SetProfile("GL", "Closed", "0");
  }
  // The engine is part of the group name, which keeps the results of the engines apart in the
  // report.
  std::string Group(const char* what) const {
    return std::string("sql: ") + what + " on " + testing::EngineName(GetParam());
  }
};

// A case may end in two ways: refused with an error and no table changed, or stored with
// t_SystemProfile the only table changed and both readers returning the same bytes. Each case
// calls Start() and takes its own snapshot, so it is measured against the state just before its
// own write.
TEST_P(BadSqlValue, ProfileEntriesStoreTheValueAndNothingElse) {
  struct Case {
    std::string category;
    std::string key;
    std::string value;
  };
  // Besides quotes and whole statements, the cases carry LIKE wildcards, the placeholder spellings
  // of several drivers and bytes that are not valid UTF-8. The text with a zero byte needs its
  // explicit length 3, since a plain literal would end at "a".
  const std::vector<Case> cases = {
      {"GL", "x' OR '1'='1", "v"},
      {"GL'; DROP TABLE t_PeriodDate; --", "k", "v"},
      {"GL", "k", "'); DELETE FROM t_SystemProfile; --"},
      {"GL", "k", "x\"y\\z;--/*"},
      {"GL", "StartYear", "2009; drop table t_PeriodDate"},
      {"GL", "%", "_"},
      {"GL", "?", "$1 ? :a @b"},
      {"GL", "k", "SELECT * FROM t_SystemProfile; UPDATE t_SystemProfile SET FValue = 'x'"},
      {"GL", "k", "E'\\x27' || chr(39)"},
      {"GL", "k", std::string("a\0b", 3)},
      {"GL", "k", "\xff\xfe"},
      {"GL", "k", std::string(65536, '\'')},
  };
  for (const Case& c : cases) {
    const std::string input = c.category + " / " + c.key + " = " + c.value;
    SCOPED_TRACE(Printable(input));
    Start(GetParam());
    StartYear(2009, "2009");
    ASSERT_TRUE(Open());
    // Taken after Open(), so that whatever opening the dialog may write is not counted against
    // Setprofile.
    const Snapshot before = TakeSnapshot(*set);
    CaseResult result = Guarded([&] {
      CaseResult r;
      std::string context = set->Context();
      host::SystemProfile profile;
      try {
        profile.Setprofile(context, c.category, c.key, platform::Variant(c.value), true);
      } catch (const platform::Error& error) {
        // A refusal is acceptable as long as the error carries a number and no table changed.
        // PostgreSQL's text types cannot hold a zero byte, so "a\0b" may end here.
        EXPECT_NE(error.Number(), 0);
        r.outcome = "refused: " + error.Description().substr(0, 100);
        const auto changed = Differences(before, TakeSnapshot(*set));
        r.sqlEffect = !changed.empty();
        if (r.sqlEffect) r.outcome += ", changed " + Joined(changed);
        return r;
      }
      // The value is read back through the host object and through the dialog, because both must
      // find the entry under the same category and key.
      const std::string backHost = profile.GetProfile(context, c.category, c.key);
      const std::string backDialog = form->GetProfile(c.category, c.key);
      EXPECT_EQ(backHost, c.value);
      EXPECT_EQ(backDialog, c.value);
      r.invalidAccepted = backHost != c.value || backDialog != c.value;
      const auto changed = Differences(before, TakeSnapshot(*set));
      // The list must hold exactly this one table, so a write that changed nothing counts as wrong
      // too. A new case therefore needs a value that differs from the stored one, as the StartYear
      // case does with "2009" already there.
      r.sqlEffect = changed != std::vector<std::string>{"t_systemprofile"};
      // Apart from this one entry, the profile holds what it held.
      auto rest = TakeSnapshot(*set)["t_systemprofile"];
      // The table comparison cannot tell whether a second row of t_SystemProfile changed, so the
      // other rows are compared on their own. Rows that begin with, say, "GL|StartYear|" are left
      // out on both sides; rfind with position 0 tests only the beginning. This relies on category
      // and key being the table's first two columns.
      std::vector<std::string> other;
      for (const std::string& row : rest) {
        if (row.rfind(c.category + "|" + c.key + "|", 0) != 0) other.push_back(row);
      }
      std::vector<std::string> otherBefore;
      for (const std::string& row : before.at("t_systemprofile")) {
        if (row.rfind(c.category + "|" + c.key + "|", 0) != 0) otherBefore.push_back(row);
      }
      r.sqlEffect = r.sqlEffect || other != otherBefore;
      r.outcome = r.invalidAccepted ? "stored, reads back " + Printable(backHost) : "stored, reads back byte-equal";
      return r;
    });
    // These are EXPECT checks, so a failing case is still recorded and the cases after it still
    // run.
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.sqlEffect) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record(Group("profile entry"), input, result);
  }
}

TEST_P(BadSqlValue, ProfileLookupsMatchOnlyTheExactEntry) {
  StartYear(2009, "2009");
  set->SetProfile("GL", "x", "plain");
  // This key is itself a quoted condition. Pasted into SQL it would also match other entries, such
  // as the "plain" one above; as a value it matches only itself.
  set->SetProfile("GL", "x' OR '1'='1", "quoted");
  ASSERT_TRUE(Open());
  const Snapshot before = TakeSnapshot(*set);
  struct Case {
    std::string category;
    std::string key;
    std::string expected;
  };
  // The first two pairs are stored exactly as written. The others differ from each stored pair,
  // "gl / STARTYEAR" from the start year's entry only in letter case.
  const std::vector<Case> cases = {
      {"GL", "x' OR '1'='1", "quoted"},
      {"GL", "x", "plain"},
      {"GL", "' OR ''='", ""},
      {"GL' OR '1'='1", "StartYear", ""},
      {"GL", "StartYear' --", ""},
      {"GL", "StartYear'; DELETE FROM t_SystemProfile; --", ""},
      {"GL", "%", ""},
      {"gl", "STARTYEAR", ""},
  };
  for (const Case& c : cases) {
    const std::string input = c.category + " / " + c.key;
    SCOPED_TRACE(Printable(input));
    CaseResult result = Guarded([&] {
      CaseResult r;
      const std::string value = form->GetProfile(c.category, c.key);
      r.outcome = "answers " + Printable(value);
      r.invalidAccepted = value != c.expected;
      return r;
    });
    // Compared outside Guarded, so the tables are checked even when the lookup is reported as
    // crashed. The snapshot before is shared by all cases, so a change made by one also shows in
    // those after it.
    const auto changed = Differences(before, TakeSnapshot(*set));
    result.sqlEffect = !changed.empty();
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome << ", expected " << Printable(c.expected);
    EXPECT_FALSE(result.sqlEffect) << Joined(changed);
    Record(Group("profile lookup"), input, result);
  }
}

TEST_P(BadSqlValue, AStartYearTextThatIsNoYearIsRefusedAndWritesNothing) {
  // Each text begins with 2009, so a conversion that stops at the first character that is no digit
  // would take it for a valid year. With and without an edit, the eight texts make sixteen runs
  // per engine.
  const std::vector<std::string> texts = {
      "2009; drop table t_PeriodDate", "2009' OR '1'='1", "2009 --", "2009/**/", "2009)", "2009;", "2009e0; --",
      "2009 DELETE FROM t_PeriodDate",
  };
  for (const std::string& text : texts) {
    for (const bool edit : {false, true}) {
      const std::string input = text + (edit ? " (OK after an edit)" : " (OK)");
      SCOPED_TRACE(Printable(input));
      Start(GetParam());
      StartYear(2009, text);
      ASSERT_TRUE(Open());
      ASSERT_EQ(form->txtCurYear.Text(), text);
      ASSERT_TRUE(ClickNode("2009a"));
      const Snapshot before = TakeSnapshot(*set);
      // Messages from opening the dialog are dropped here, so that only what OK shows can count as
      // the refusal.
      ui.ClearEvents();
      CaseResult result = Guarded([&] {
        CaseResult r;
        if (edit) {
          EXPECT_TRUE(ClickCheck());  // calendar months off: the dates become editable
          EXPECT_TRUE(EditCell(4, "2009-03-15"));
        }
        // The warning that SavePro's failure becomes: the start year is
        // converted before anything is written, the edit's commit included.
        AnswerOk();
        EXPECT_TRUE(ClickOK());
        const auto boxes = ui.MessageBoxes();
        const auto notations = ui.Notations();
        // The first notation wins over the first message box; with neither, the text stays empty
        // and the run counts as accepted.
        const std::string shown = !notations.empty() ? notations[0].text : !boxes.empty() ? boxes[0].text : "";
        r.outcome = shown.empty() ? "nothing shown" : "refused: " + shown.substr(0, 100);
        // A message alone is not enough: the dialog must also stay loaded and its saved flag
        // unset.
        r.invalidAccepted = shown.empty() || form->m_bSaveSet || !form->IsLoaded();
        return r;
      });
      const auto changed = Differences(before, TakeSnapshot(*set));
      result.sqlEffect = !changed.empty();
      if (result.sqlEffect) result.outcome += ", changed " + Joined(changed);
      EXPECT_FALSE(result.crashed) << result.outcome;
      EXPECT_FALSE(result.invalidAccepted) << result.outcome;
      EXPECT_FALSE(result.sqlEffect) << result.outcome;
      Record(Group("start year"), input, result);
    }
  }
}

TEST_P(BadSqlValue, AHostileContextSavesExactlyWhatACleanOneSaves) {
  // The person's work: edit period 3 and press OK. What that stores with a
  // clean context is the reference for every hostile one.
  // The save's journal entry names the user as the context spells them and
  // the time of the save; apart from those it must be the clean save's.
  std::vector<contracts::JournalEntry> journal;
  // Each run starts anew, opens the dialog with the given context, makes the same edit and returns
  // the tables without the journal. The saved flag and the journal come back through variables
  // outside the lambda, and each run overwrites them.
  const auto run = [&](const std::string& extra, bool& saved) {
    Start(GetParam());
    StartYear(2009, "2009");
    ui.ClearEvents();
    // Set before Open(), so that the dialog opens with this context. It is built by hand instead
    // of through Context(), because extra must replace the user fields and not follow them.
    form->m_sToParse = "ConnectString={" + set->ConnectString() + "}" + extra;
    EXPECT_TRUE(Open());
    EXPECT_TRUE(ClickCheck());  // calendar months off: the dates become editable
    EXPECT_TRUE(EditCell(4, "2009-03-15"));
    AnswerOk();  // the success notice
    EXPECT_TRUE(ClickOK());
    saved = form->m_bSaveSet;
    journal = contracts::ReadJournal(*set->Open());
    Snapshot snapshot = TakeSnapshot(*set);
    snapshot.erase("t_periodjournal");
    return snapshot;
  };
  bool cleanSaved = false;
  const Snapshot reference = run(";UserName=tester;UserID=16394;LANGUAGE=chs", cleanSaved);
  // Without a saved reference and its single journal entry there is nothing to compare with, so
  // these two checks end the test.
  ASSERT_TRUE(cleanSaved);
  ASSERT_EQ(journal.size(), 1u);
  // A copy, because the next run overwrites journal.
  const contracts::JournalEntry cleanEntry = journal[0];

  const std::vector<std::string> extras = {
      ";UserName=x'); DROP TABLE t_PeriodDate; --;UserID=1",
      ";UserName={'; DELETE FROM t_SystemProfile WHERE '1'='1};UserID=1 OR 1=1",
      ";AcctType=' OR 1=1 --;DBMS Name=\";DBMS Version=\\",
      ";LANGUAGE=chs'; UPDATE t_SystemProfile SET FValue='x",
      ";FCategory=GL;FKey=StartYear;FValue=1900",
  };
  for (const std::string& extra : extras) {
    SCOPED_TRACE(Printable(extra));
    // Starts as false, so a run that breaks off before the save fails the check below.
    bool saved = false;
    CaseResult result = Guarded([&] {
      CaseResult r;
      const Snapshot after = run(extra, saved);
      const auto changed = Differences(reference, after);
      r.sqlEffect = !changed.empty();
      // A good run reads "saved, differs from the clean save in nothing".
      r.outcome = std::string(saved ? "saved" : "not saved") + ", differs from the clean save in " + Joined(changed);
      return r;
    });
    EXPECT_TRUE(saved);
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.sqlEffect) << result.outcome;
    // The size is checked first, since journal[0] on an empty vector is undefined behaviour.
    if (journal.size() == 1) {
      EXPECT_EQ(journal[0].periods, cleanEntry.periods);
      EXPECT_EQ(journal[0].profile, cleanEntry.profile);
      EXPECT_EQ(journal[0].multiplier, cleanEntry.multiplier);
    } else {
      ADD_FAILURE() << journal.size() << " journal entries";
    }
    Record(Group("login context"), extra, result);
  }
}

// Runs the four tests above once for each engine, eight in all.
INSTANTIATE_TEST_SUITE_P(Engines, BadSqlValue, ::testing::ValuesIn(testing::AllEngines()), testing::EngineParamName);

}  // namespace
}  // namespace ostrel::proof

namespace ostrel::testing {
// The shared dialog fixture instantiates its engine suite for the dialog's own
// tests; this program derives its own suite from it instead.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DialogEngineTest);
}  // namespace ostrel::testing
