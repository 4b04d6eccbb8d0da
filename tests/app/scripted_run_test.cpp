// The launcher's scripted driver end to end: real account sets, the real
// libOstrel.so loaded through its exports, the transcript on standard output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contracts/connection_string.h"
#include "launcher_run.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// One element for each line of standard output, in the order printed, so back() is the last thing
// the launcher said. A line that is not JSON makes json::parse throw, which fails the calling
// test.
std::vector<json> Events(const LauncherRun& run) {
  std::vector<json> events;
  for (const std::string& line : run.OutLines()) events.push_back(json::parse(line));
  return events;
}

// Keeps the order of the transcript. The output is parsed afresh on each call, and at() throws on
// an event without an "event" member, so such a line cannot be passed over silently.
std::vector<json> EventsOf(const LauncherRun& run, const std::string& kind) {
  std::vector<json> result;
  for (const json& event : Events(run)) {
    if (event.at("event") == kind) result.push_back(event);
  }
  return result;
}

// The periods of one year as a single text, for comparing before and after a run: period 1 of
// calendar months gives "1:2009-01-01..2009-01-31 ", with a blank after each period, the last one
// included. ORDER BY fixes the order of the rows, and the cut to ten characters drops any time of
// day stored with a date.
std::string Dates(TestAccountSet& set, int year) {
  auto rs = set.Open()->Query("SELECT FPeriod, FStartDate, FEndDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod",
                              {year});
  std::string text;
  for (; !rs->Eof(); rs->MoveNext()) {
    text += rs->Field(0).ToText() + ":" + rs->Field(1).ToText().substr(0, 10) + ".." +
            rs->Field(2).ToText().substr(0, 10) + " ";
  }
  return text;
}

// The starting point of the tests here: twelve calendar months of 2009, with a ledger that starts
// in period 1 of that year. Tests that need another state change the set before the launcher runs.
std::unique_ptr<TestAccountSet> Year2009(contracts::Engine engine) {
  auto set = TestAccountSet::Create(engine);
  set->AddCalendarYear(2009);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  return set;
}

// The language is fixed to chs, which is why tests built on these arguments compare captions and
// messages with Chinese text.
std::vector<std::string> OpenArgs(const TestAccountSet& set, const std::string& script) {
  return {"open", "--connect", set.ConnectString(), "--lang", "chs", "--script", script};
}

class ScriptedRun : public ::testing::TestWithParam<contracts::Engine> {};

// The way through a successful save: unlock the grid, move one start date, press OK, then check
// both the transcript and the rows in the database.
TEST_P(ScriptedRun, EditingPeriodThreeAndPressingOkSavesAndAnswersTrue) {
  OSTREL_REQUIRE_ENGINE(GetParam());
  auto set = Year2009(GetParam());
  const std::string before = Dates(*set, 2009);
  // The answer stands first because a box takes an answer already queued; without one the run
  // would stop with status 2 when cmdOK raises its message. Unchecking chkMonth must come before
  // the edit, as the grid is disabled until then. Grid row 4 is period 3 and column 2 its start
  // date.
  TempFile script(
      "{\"answer\": \"ok\"}\n"
      "{\"click\": \"chkMonth\"}\n"
      "{\"edit\": [4, 2], \"text\": \"2009-03-15\"}\n"
      "{\"click\": \"cmdOK\"}\n");
  LauncherRun run = RunLauncher(OpenArgs(*set, script.Path()));

  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<json> boxes = EventsOf(run, "msgbox");
  ASSERT_EQ(boxes.size(), 1u) << run.out;
  EXPECT_EQ(boxes[0]["text"], "会计期间修改成功！");
  EXPECT_EQ(boxes[0]["icon"], "information");
  EXPECT_EQ(boxes[0]["buttons"], "ok");
  // The result must be the last event, and the whole object is compared, so an extra member in it
  // would fail too.
  EXPECT_EQ(Events(run).back(), json({{"event", "result"}, {"WinShow", true}}));

  // One edit moves all that follows: period 2 now ends on 03-14, the day before the new start, and
  // periods 4 to 12 each begin on the 15th. The year still ends on 12-31, so period 12 is left
  // with the 17 days from 12-15.
  EXPECT_EQ(Dates(*set, 2009),
            "1:2009-01-01..2009-01-31 2:2009-02-01..2009-03-14 3:2009-03-15..2009-04-14 "
            "4:2009-04-15..2009-05-14 5:2009-05-15..2009-06-14 6:2009-06-15..2009-07-14 "
            "7:2009-07-15..2009-08-14 8:2009-08-15..2009-09-14 9:2009-09-15..2009-10-14 "
            "10:2009-10-15..2009-11-14 11:2009-11-15..2009-12-14 12:2009-12-15..2009-12-31 ")
      << "before: " << before;
}

// A date typed and left open, then a click on chkMonth: the edit ends in
// the layout it was typed into before the calendar months replace it, so OK
// stores the calendar months, not 2009-03-25 among them.
TEST_P(ScriptedRun, AnEditLeftOpenNeverLandsInTheLayoutClickedNext) {
  OSTREL_REQUIRE_ENGINE(GetParam());
  auto set = TestAccountSet::Create(GetParam());
  set->AddYearFromDay(2009, 10);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  TempFile script(
      "{\"type\": [5, 2], \"text\": \"2009-03-25\"}\n"
      "{\"click\": \"chkMonth\"}\n"
      "{\"answer\": \"ok\"}\n"
      "{\"click\": \"cmdOK\"}\n");
  LauncherRun run = RunLauncher(OpenArgs(*set, script.Path()));

  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(Events(run).back(), json({{"event", "result"}, {"WinShow", true}}));
  const std::vector<std::string> starts = set->StoredStarts(2009);
  ASSERT_EQ(starts.size(), 12u);
  for (int month = 1; month <= 12; ++month) {
    EXPECT_EQ(starts[static_cast<std::size_t>(month - 1)],
              "2009-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-01");
  }
}

// Status 1 is the answer False and not a failure; a run that breaks off ends with 2.
TEST_P(ScriptedRun, ClosingWithoutChangesAnswersFalseAndKeepsTheDates) {
  OSTREL_REQUIRE_ENGINE(GetParam());
  auto set = Year2009(GetParam());
  const std::string before = Dates(*set, 2009);
  TempFile script("{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n");
  LauncherRun run = RunLauncher(OpenArgs(*set, script.Path()));

  ASSERT_EQ(run.exitStatus, 1) << run.err;
  std::vector<json> states = EventsOf(run, "state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["caption"], "会计期间");
  EXPECT_EQ(states[0]["txtCurYear"]["text"], "2009");
  EXPECT_EQ(states[0]["tree"]["tag"], "2009a");
  // The dump counts rows from 0 and holds periods only, so index 2 is period 3, the same period
  // that an "edit" action reaches as row 4.
  ASSERT_EQ(states[0]["grid"]["rows"].size(), 12u);
  EXPECT_EQ(states[0]["grid"]["rows"][2]["start"], "2009-03-01");
  EXPECT_EQ(states[0]["grid"]["rows"][2]["end"], "2009-03-31");
  // No answer is queued in this script, so leaving an unchanged dialog has to work without asking
  // anything.
  EXPECT_TRUE(EventsOf(run, "msgbox").empty());
  EXPECT_EQ(Dates(*set, 2009), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptedRun, ::testing::ValuesIn(AllEngines()), EngineParamName);

// The driver types through the same conversion as the window: every form a
// person may type is the same date.
TEST(ScriptedRunDates, TheWrittenFormEightDigitsAndFullWidthAreTheSameDate) {
  // The four forms mix ASCII and full-width digits, a full-width hyphen, the year, month and day
  // characters, and no separator at all.
  for (const char* typed : {"2009年3月15日", "20090315", "２００９－０３－１５", "２００９年３月１５日"}) {
    SCOPED_TRACE(typed);
    auto set = Year2009(contracts::Engine::SQLite);
    TempFile script(std::string("{\"answer\": \"ok\"}\n{\"click\": \"chkMonth\"}\n{\"edit\": [4, 2], \"text\": \"") +
                    typed + "\"}\n{\"click\": \"cmdOK\"}\n");
    LauncherRun run = RunLauncher(OpenArgs(*set, script.Path()));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The end of period 2 and the start of period 3 are enough to show that the typed text was
    // read as 2009-03-15.
    EXPECT_THAT(Dates(*set, 2009), HasSubstr("2:2009-02-01..2009-03-14 3:2009-03-15..2009-04-14 "));
  }
}

// A person's action on a control that cannot take it changes nothing and is
// reported with its line.
TEST(ScriptedRunIgnored, ActionsOnDisabledOrLockedControlsAreIgnored) {
  // Calendar-month periods open with the grid disabled; unchecking chkMonth
  // gives editable twelve periods.
  const std::string unlock = R"({"click": "chkMonth"})";
  struct Case {
    const char* name;
    bool closed;  // the ledger's "Closed" is "1": the year and period controls are disabled
    // An extra script line put before the first dump, or empty for none. It moves the tested
    // action down by one line, which the expected line number below allows for.
    std::string setup;
    const char* action;
    const char* why;
  };
  // The last case needs the grid unlocked, or the disabled grid would be the reason given. Twelve
  // periods fill rows 2 to 13, so row 40 has no cell.
  const Case cases[] = {
      {"spin a disabled up-down", true, "", R"({"spin": "udCurYear", "by": 1})", "udCurYear is disabled"},
      {"edit the disabled grid of calendar months", false, "", R"({"edit": [4, 2], "text": "2009-03-15"})",
       "the grid is disabled"},
      {"edit column 1", false, unlock, R"({"edit": [3, 1], "text": "7"})", "column 1 is not editable"},
      {"edit a row past the end", false, unlock, R"({"edit": [40, 2], "text": "2009-02-10"})", "no cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = Year2009(contracts::Engine::SQLite);
    if (c.closed) set->SetProfile("GL", "Closed", "1");
    const std::string before = Dates(*set, 2009);
    // Queued for a question that may come up on the way out: it would be answered no, where an
    // unanswered box would end the run with status 2.
    std::string text = "{\"answer\": \"no\"}\n";
    if (!c.setup.empty()) text += c.setup + "\n";
    // The action stands between two dumps, so whatever it changed in the dialog would show as a
    // difference between them.
    text += std::string("{\"dump\": true}\n") + c.action + "\n{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n";
    TempFile script(text);
    LauncherRun run = RunLauncher(OpenArgs(*set, script.Path()));

    EXPECT_EQ(run.exitStatus, 1) << run.err;
    std::vector<json> ignored = EventsOf(run, "ignored");
    ASSERT_EQ(ignored.size(), 1u) << run.out;
    EXPECT_EQ(ignored[0]["line"], c.setup.empty() ? 3 : 4);
    EXPECT_THAT(ignored[0]["why"].get<std::string>(), HasSubstr(c.why));
    std::vector<json> states = EventsOf(run, "state");
    ASSERT_EQ(states.size(), 2u);
    // The whole state is compared, not just the control acted on, so a side effect elsewhere in
    // the dialog is found as well.
    EXPECT_EQ(states[0], states[1]);
    EXPECT_EQ(Dates(*set, 2009), before);
  }
}

// The run stops before anything is saved: exit 2 and a message naming the line.
TEST(ScriptedRunStops, BadLinesUnknownNodesAndUnansweredBoxesExitTwoNamingTheLine) {
  struct Case {
    const char* name;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"malformed JSON", "{\"dump\": true}\n{\"click\": \"cmdOK\"\n", "line 2: malformed JSON"},
      {"not an object", "[1, 2]\n", "line 1: not a JSON object"},
      {"unknown action", "{\"dump\": true}\n\n{\"wiggle\": true}\n", "line 3: unknown action"},
      {"unknown control", "{\"click\": \"cmdApply\"}\n", "line 1: unknown control"},
      {"bad answer", "{\"answer\": \"maybe\"}\n", "line 1: \"answer\""},
      {"edit without text", "{\"edit\": [4, 2]}\n", "line 1: \"text\""},
      {"unknown node", "{\"node\": \"1999a\"}\n", "line 1: the tree has no node \"1999a\""},
      {"message box without an answer",
       "{\"click\": \"chkMonth\"}\n{\"edit\": [4, 2], \"text\": \"2009-03-15\"}\n{\"click\": \"cmdOK\"}\n",
       "line 3: message box without a queued answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set = Year2009(contracts::Engine::SQLite);
    const std::string before = Dates(*set, 2009);
    TempFile script(c.script);
    LauncherRun run = RunLauncher(OpenArgs(*set, script.Path()));

    EXPECT_EQ(run.exitStatus, 2) << run.out;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    // One line feed means one message on one line, with nothing else on standard error.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Only the result event is ruled out; other events may have been printed before the stop.
    EXPECT_THAT(run.out, Not(HasSubstr("\"result\"")));
  }
}

// Input that would not mean what it says is refused before the dialog opens:
// a NUL cuts a text short on its way in, a number beyond its range would wrap,
// and a member given twice would lose one of its values.
TEST(ScriptedRunStops, OddInputIsRefusedBeforeTheDialogOpens) {
  using namespace std::string_literals;
  // One set serves all the cases, since none of the runs may get as far as changing it. The dates
  // are compared once, after the last run.
  auto set = Year2009(contracts::Engine::SQLite);
  const std::string before = Dates(*set, 2009);
  const std::string ok = "{\"click\": \"cmdOK\"}\n";
  TempFile nulText("{\"edit\": [4, 2], \"text\": \"2009-03-15\\u0000x\"}\n" + ok);
  TempFile nulByte("{\"click\": \"cmdOK\"}\0\n"s);
  TempFile nulNode("{\"node\": \"2009a\\u0000\"}\n");
  // 4294967300 is 2^32 + 4, so cut to 32 bits it would be row 4, a real cell, and the edit would
  // go through on the wrong input.
  TempFile bigRow("{\"edit\": [4294967300, 2], \"text\": \"2009-03-15\"}\n" + ok);
  // One below the smallest signed 64-bit number, -2^63.
  TempFile negativeCol("{\"edit\": [4, -9223372036854775809], \"text\": \"2009-03-15\"}\n" + ok);
  // 2^64 - 1 still fits an unsigned 64-bit number, but read as a signed one it would be -1, a step
  // backwards.
  TempFile bigStep("{\"spin\": \"udCurPeriod\", \"by\": 18446744073709551615}\n" + ok);
  TempFile twice("{\"spin\": \"udCurPeriod\", \"by\": 1, \"by\": 2}\n" + ok);
  TempFile twiceAction("{\"click\": \"cmdCancel\", \"click\": \"cmdOK\"}\n");
  TempFile goodScript(ok);
  // The text before the NUL is a complete connection string, so a reader that stopped there would
  // connect as if nothing were wrong.
  TempFile nulConnect(set->ConnectString() + "\0trailing\n"s, ".conn");
  TempFile nulContext("ConnectString={"s + set->ConnectString() + "};UserName=te\0ster\n"s, ".ctx");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"NUL in a text", OpenArgs(*set, nulText.Path()), "line 1: \"text\" holds a NUL character"},
      {"NUL byte in a line", OpenArgs(*set, nulByte.Path()), "line 1: holds a NUL character"},
      {"NUL in a node key", OpenArgs(*set, nulNode.Path()), "line 1: \"node\" holds a NUL character"},
      {"row beyond 32 bits", OpenArgs(*set, bigRow.Path()), "line 1: \"edit\" must be [ROW, COL]"},
      {"column beyond 64 bits", OpenArgs(*set, negativeCol.Path()), "line 1: "},
      {"step of 2^64-1", OpenArgs(*set, bigStep.Path()), "line 1: \"by\" is out of range"},
      {"member given twice", OpenArgs(*set, twice.Path()), "line 1: member \"by\" is given twice"},
      {"action given twice", OpenArgs(*set, twiceAction.Path()), "line 1: member \"click\" is given twice"},
      {"NUL in --connect @FILE",
       {"open", "--connect", "@" + nulConnect.Path(), "--script", goodScript.Path()},
       "holds a NUL character"},
      {"NUL in --context @FILE",
       {"open", "--context", "@" + nulContext.Path(), "--script", goodScript.Path()},
       "holds a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherRun run = RunLauncher(c.args);
    EXPECT_EQ(run.exitStatus, 2) << run.out << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Empty output is stricter than a missing result: not even one event may come before the
    // refusal.
    EXPECT_EQ(run.out, "") << "the dialog opened";
  }
  EXPECT_EQ(Dates(*set, 2009), before);
}

// --context @FILE takes the whole file: a context may hold a line break.
TEST(ScriptedRunContext, ContextFileIsReadWhole) {
  auto set = Year2009(contracts::Engine::SQLite);
  // The line break stands before ConnectString, so a reader that took only the first line would
  // have no connection to open.
  TempFile context("UserName={two\nlines};ConnectString={" + set->ConnectString() + "};LANGUAGE=chs\n", ".ctx");
  TempFile script("{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n");
  LauncherRun run = RunLauncher({"open", "--context", "@" + context.Path(), "--script", script.Path()});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_TRUE(EventsOf(run, "msgbox").empty()) << run.out;
  EXPECT_EQ(EventsOf(run, "state").size(), 1u) << run.out;
}

TEST(ScriptedRunStops, AnswerBeforeTheFirstActionAnswersABoxWhileTheDialogOpens) {
  // An account set without t_PeriodDate: the dialog reports an old version and does not open.
  auto set = Year2009(contracts::Engine::SQLite);
  // The table must be gone before the launcher starts, as the box has to come up while the dialog
  // opens and no click has run yet.
  set->DropTable("t_PeriodDate");
  TempFile answered("{\"answer\": \"ok\"}\n{\"click\": \"cmdOK\"}\n");
  LauncherRun run = RunLauncher(OpenArgs(*set, answered.Path()));
  // The answered warning leads to an ordinary False, status 1. The same box without an answer
  // stops the second run with status 2, and its message speaks of the opening because no script
  // line caused it.
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  ASSERT_EQ(EventsOf(run, "msgbox").size(), 1u) << run.out;
  EXPECT_EQ(EventsOf(run, "msgbox")[0]["icon"], "warning");

  TempFile unanswered("{\"click\": \"cmdOK\"}\n");
  run = RunLauncher(OpenArgs(*set, unanswered.Path()));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_THAT(run.err, HasSubstr("while the dialog opened"));
}

// Neither the transcript nor a message ever shows the password, whether it
// comes from a file, the environment or a whole context, and whether the
// server takes the connection or refuses it.
TEST(ScriptedRunSecrets, NoPasswordInTranscriptOrErrors) {
  OSTREL_REQUIRE_ENGINE(contracts::Engine::PostgreSQL);
  auto set = Year2009(contracts::Engine::PostgreSQL);
  // A distinctive text, so that finding it in the output can only mean that the connection string
  // got through.
  const std::string password = "Pw-7f3c-Secret";
  contracts::ConnectionSettings good = contracts::ParseConnectionString(set->ConnectString());
  good.password = password;
  contracts::ConnectionSettings refused = good;
  // Only the database name differs from the good settings, so the refused string carries the same
  // password to look for.
  refused.database = "no_such_database_here";
  const std::string goodText = contracts::FormatConnectionString(good);
  const std::string refusedText = contracts::FormatConnectionString(refused);
  TempFile goodFile(goodText + "\n", ".conn");
  TempFile contextFile("ConnectString={" + goodText + "};UserName=tester;LANGUAGE=chs\n", ".ctx");
  // The answer is there for the warning of the refused connection. Where the dialog opens, the
  // dump prints its full state, which is searched for the password too.
  TempFile script("{\"answer\": \"ok\"}\n{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"@FILE", {"open", "--connect", "@" + goodFile.Path(), "--script", script.Path()}, {}},
      {"environment", {"open", "--connect", "env", "--script", script.Path()}, {"OSTREL_CONNECT=" + goodText}},
      {"refused connection", {"open", "--script", script.Path()}, {"OSTREL_CONNECT=" + refusedText}},
      {"whole context", {"open", "--context", "@" + contextFile.Path(), "--script", script.Path()}, {}},
      {"init over an existing set", {"init", "--connect", "env"}, {"OSTREL_CONNECT=" + goodText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherRun run = RunLauncher(c.args, c.env);
    // The cases end in different ways, so no single status is expected; what matters here is the
    // text.
    EXPECT_NE(run.exitStatus, -1);
    EXPECT_THAT(run.out, Not(HasSubstr(password)));
    EXPECT_THAT(run.err, Not(HasSubstr(password)));
    // The key name must not appear either, which catches a context printed back with its password
    // masked.
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("ConnectString")));
  }
  // The refused connection did reach the person, as a warning without the password.
  LauncherRun refusedRun = RunLauncher({"open", "--script", script.Path()}, {"OSTREL_CONNECT=" + refusedText});
  // A refused connection counts as the answer False and not as a broken run, so the status is 1.
  EXPECT_EQ(refusedRun.exitStatus, 1) << refusedRun.err;
  ASSERT_EQ(EventsOf(refusedRun, "msgbox").size(), 1u) << refusedRun.out;
}

}  // namespace
}  // namespace ostrel::testing
