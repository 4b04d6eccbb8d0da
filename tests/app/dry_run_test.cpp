// ostrel open --script --dry-run: the whole save runs and is previewed, and
// the account set is left exactly as it was, on every engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "launcher_run.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

std::vector<std::string> Column(contracts::Connection& connection, const std::string& sql) {
  std::vector<std::string> values;
  for (auto rs = connection.Query(sql); !rs->Eof(); rs->MoveNext()) {
    values.push_back(rs->Field(0).IsNull() ? "<null>" : rs->Field(0).ToText());
  }
  return values;
}

// Everything the account set holds: the catalog (tables, columns, indexes)
// and every row of every table, each value in the engine's exact form
// (SQLite's quote() keeps type and bytes; PostgreSQL's row-to-text every
// column). Rows are sorted: their order is not data.
std::string WholeAccountSet(const TestAccountSet& set) {
  auto connection = set.Open();
  std::string dump;
  std::vector<std::string> tables;
  if (set.GetEngine() == contracts::Engine::SQLite) {
    for (const std::string& line : Column(*connection,
                                          "SELECT type || '|' || name || '|' || tbl_name || '|' || rootpage || '|' || "
                                          "coalesce(sql, '') FROM sqlite_master ORDER BY type, name")) {
      dump += line + "\n";
    }
    dump += "schema_version " + Column(*connection, "PRAGMA schema_version").at(0) + "\n";
    tables = Column(*connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  } else {
    for (const std::string& line :
         Column(*connection,
                "SELECT table_name || '|' || column_name || '|' || data_type || '|' || is_nullable || "
                "'|' || coalesce(column_default, '') FROM information_schema.columns WHERE "
                "table_schema = current_schema() ORDER BY table_name, ordinal_position")) {
      dump += line + "\n";
    }
    for (const std::string& line : Column(*connection,
                                          "SELECT indexname || '|' || indexdef FROM pg_indexes WHERE "
                                          "schemaname = current_schema() ORDER BY indexname")) {
      dump += line + "\n";
    }
    tables = Column(*connection,
                    "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                    "ORDER BY table_name");
  }
  for (const std::string& table : tables) {
    std::string select;
    if (set.GetEngine() == contracts::Engine::SQLite) {
      std::string columns;
      for (const std::string& name : Column(*connection, "SELECT name FROM pragma_table_info('" + table + "')")) {
        columns += (columns.empty() ? "" : " || ',' || ") + std::string("quote(\"") + name + "\")";
      }
      select = "SELECT " + columns + " FROM \"" + table + "\"";
    } else {
      select = "SELECT CAST(r AS text) FROM \"" + table + "\" AS r";
    }
    std::vector<std::string> rows = Column(*connection, select);
    std::sort(rows.begin(), rows.end());
    dump += "table " + table + " (" + std::to_string(rows.size()) + " rows)\n";
    for (const std::string& row : rows) dump += "  " + row + "\n";
  }
  return dump;
}

std::vector<json> EventsOf(const LauncherRun& run, const std::string& kind) {
  std::vector<json> events;
  for (const std::string& line : run.OutLines()) {
    json event = json::parse(line);
    if (event.at("event") == kind) events.push_back(std::move(event));
  }
  return events;
}

json PeriodOf(const json& state, int year, int period) {
  for (const json& row : state.at("periods")) {
    if (row.at("year") == year && row.at("period") == period) return row;
  }
  return nullptr;
}

// The answer is for the success box. Calendar months are stored at first:
// the edit turns them off; once a save stored that, periods are edited directly.
std::string EditPeriodThree(const std::string& start, bool calendarMonths) {
  return std::string("{\"answer\": \"ok\"}\n") + (calendarMonths ? "{\"click\": \"chkMonth\"}\n" : "") +
         "{\"edit\": [4, 2], \"text\": \"" + start + "\"}\n{\"click\": \"cmdOK\"}\n";
}

LauncherRun Open(const TestAccountSet& set, const std::string& script, bool dryRun) {
  std::vector<std::string> args = {"open", "--connect", set.ConnectString(), "--lang", "en", "--script", script};
  if (dryRun) args.push_back("--dry-run");
  return RunLauncher(args);
}

class DryRun : public ::testing::TestWithParam<contracts::Engine> {};

// The end-to-end edit of period 3, on an account set without a journal (the
// preview creates the table inside the transaction) and on one whose journal
// already holds a real save (the preview appends to it).
TEST_P(DryRun, TheEditIsPreviewedWithItsJournalEntryAndNothingIsWritten) {
  OSTREL_REQUIRE_ENGINE(GetParam());
  struct Case {
    const char* name;
    bool savedBefore;
    const char* storedStart;  // period 3's start before the dry run
    int entryId;
  };
  const Case cases[] = {{"no journal yet", false, "2009-03-01 00:00:00", 1},
                        {"a journal with one entry", true, "2009-03-10 00:00:00", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = TestAccountSet::Create(GetParam());
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", "1");
    set->AddBalanceRows(2009, 20);
    if (c.savedBefore) {
      TempFile first(EditPeriodThree("2009-03-10", true));
      ASSERT_EQ(Open(*set, first.Path(), false).exitStatus, 0);
    }
    const std::string before = WholeAccountSet(*set);

    TempFile script(EditPeriodThree("2009-03-15", !c.savedBefore));
    const LauncherRun run = Open(*set, script.Path(), true);

    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(WholeAccountSet(*set), before);

    // The person sees what a save shows; the transcript says it went back.
    std::vector<json> stages;
    for (const json& event : EventsOf(run, "save")) stages.push_back(event.at("stage"));
    EXPECT_EQ(stages, std::vector<json>({"begun", "rolled back"}));
    const std::vector<json> boxes = EventsOf(run, "msgbox");
    ASSERT_EQ(boxes.size(), 1u) << run.out;
    EXPECT_EQ(boxes[0]["text"], "The accounting periods were changed successfully.");
    EXPECT_EQ(EventsOf(run, "result").at(0)["WinShow"], true);

    const std::vector<json> previews = EventsOf(run, "preview");
    ASSERT_EQ(previews.size(), 1u) << run.out;
    const json& preview = previews[0];
    EXPECT_EQ(PeriodOf(preview["before"], 2009, 3)["start"], c.storedStart);
    EXPECT_EQ(PeriodOf(preview["after"], 2009, 3)["start"], "2009-03-15 00:00:00");
    EXPECT_EQ(PeriodOf(preview["after"], 2009, 2)["end"], "2009-03-14 00:00:00");
    EXPECT_EQ(preview["multiplier"], 12);
    EXPECT_EQ(preview["before"]["periods"].size(), 12u);
    const json profileAfter = preview["after"]["profile"];
    EXPECT_TRUE(std::any_of(profileAfter.begin(), profileAfter.end(), [](const json& entry) {
      return entry["category"] == "GL" && entry["key"] == "PeriodCount" && entry["value"] == "12";
    })) << profileAfter.dump();

    const json& entry = preview["journal"];
    ASSERT_TRUE(entry.is_object()) << preview.dump();
    EXPECT_EQ(entry["id"], c.entryId);
    // Without --user, the account of whoever runs the launcher, and no user
    // number: the launcher knows none.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(entry["userName"], account->pw_name);
    EXPECT_TRUE(entry["userId"].is_null()) << entry.dump();
    EXPECT_EQ(entry["multiplier"], 12);
    EXPECT_EQ(entry["startYear"], 2009);
    ASSERT_FALSE(entry["periods"].empty());
    bool periodThree = false;
    for (const json& change : entry["periods"]) {
      if (change["year"] != 2009 || change["period"] != 3) continue;
      periodThree = true;
      EXPECT_EQ(change["before"]["start"], c.storedStart);
      EXPECT_EQ(change["after"]["start"], "2009-03-15 00:00:00");
    }
    EXPECT_TRUE(periodThree) << entry.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DryRun, ::testing::ValuesIn(AllEngines()), EngineParamName);

// A dry run needs a script: at the window a person would be told of a save
// that stored nothing.
TEST(DryRunUsage, WithoutAScriptItIsAUsageErrorAndHelpDocumentsIt) {
  const LauncherRun run = RunLauncher({"open", "any.db", "--dry-run"}, {"OSTREL_CONNECT="});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(run.err, HasSubstr("--dry-run needs --script"));
  const LauncherRun help = RunLauncher({"open", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.out, HasSubstr("--dry-run"));
}

}  // namespace
}  // namespace ostrel::testing
