// `ostrel show` through the real launcher on real account sets of both
// engines, in every format: the text table in each language, CSV, JSON and
// the iCalendar file read back with libical; --year; rows that are not whole
// periods. (read_only_commands_test: the file left as it was.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "account_set_commands.h"
#include "contracts/connection_string.h"

namespace ostrel::testing {
namespace {

using contracts::Engine;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

class ShowCommandTest : public EngineTest {};

// Splits at line feeds only, so lines of CSV keep their carriage return at the end. A final line
// feed adds no empty line, so the size is the number of rows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The days of each month of a year that is not a leap year.
constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The events of an iCalendar text, read back by libical.
struct ParsedEvent {
  // Empty when the event has no UID. Two such events would be equal, so the check for distinct
  // UIDs would notice them.
  std::string uid;
  std::string summary;
  icaltimetype start;
  // The day after the last one, as iCalendar counts the end of an all-day event.
  icaltimetype end;
};

// Freeing the root frees the events inside it, so only the root may be held by a pointer with this
// deleter.
struct ComponentFree {
  void operator()(icalcomponent* component) const noexcept { icalcomponent_free(component); }
};

// Checks the calendar as a whole and returns its events in file order. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; the null test after them stops
// the work on a text that did not parse, and the caller then gets no events.
std::vector<ParsedEvent> ParseIcs(const std::string& text) {
  std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(text.c_str()));
  EXPECT_NE(root, nullptr);
  if (!root) return {};
  EXPECT_EQ(icalcomponent_isa(root.get()), ICAL_VCALENDAR_COMPONENT);
  // libical puts error properties into the tree for content it cannot read and still returns a
  // component, so a non-null root alone does not prove a well-formed file.
  EXPECT_EQ(icalcomponent_count_errors(root.get()), 0);
  EXPECT_NE(icalcomponent_get_first_property(root.get(), ICAL_PRODID_PROPERTY), nullptr);
  std::vector<ParsedEvent> events;
  // The position of this walk is kept inside the root component, so the body must not begin
  // another walk over the same root.
  for (icalcomponent* event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event != nullptr;
       event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
    const char* uid = icalcomponent_get_uid(event);
    const char* summary = icalcomponent_get_summary(event);
    // The UID and summary point into the tree and are copied into strings here, since the tree is
    // freed when the function returns.
    events.push_back(
        {uid ? uid : "", summary ? summary : "", icalcomponent_get_dtstart(event), icalcomponent_get_dtend(event)});
  }
  return events;
}

// Takes only the date, so a time of day would not show; tests that care look at is_date as well.
std::string Day(const icaltimetype& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

TEST_P(ShowCommandTest, TextTableInEveryLanguage) {
  auto set = ConsistentAccountSet(GetParam());
  struct Case {
    const char* language;
    const char* ledger;
    const char* header;
    const char* firstRow;
    const char* lastRow;
  };
  // The rows of periods are the same in all three languages except for the width of the period
  // column, which follows its header: six letters in English, two wide characters in Chinese.
  const std::vector<Case> cases = {
      {"chs", "启用会计年度：2009  启用会计期间：1  已结账：否", "年度  期间  开始日期    结束日期    天数",
       "2009     1  2009-01-01  2009-01-31    31", "2010    12  2010-12-01  2010-12-31    31"},
      {"cht", "啟用會計年度：2009  啟用會計期間：1  已結帳：否", "年度  期間  開始日期    結束日期    天數",
       "2009     1  2009-01-01  2009-01-31    31", "2010    12  2010-12-01  2010-12-31    31"},
      {"en", "Start fiscal year: 2009  Start period: 1  Closed: no", "Year  Period  Start       End         Days",
       "2009       1  2009-01-01  2009-01-31    31", "2010      12  2010-12-01  2010-12-31    31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const LauncherRun run = RunOn(*set, "show", {"--lang", c.language});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u + 1u + 24u) << run.out;  // account set, ledger, header, 24 periods
    EXPECT_EQ(lines[1], c.ledger);
    EXPECT_EQ(lines[2], c.header);
    EXPECT_EQ(lines[3], c.firstRow);
    EXPECT_EQ(lines.back(), c.lastRow);
    // Lines with the launcher's own prefix are its messages, and a successful show must print
    // none.
    EXPECT_THAT(run.err, Not(HasSubstr("ostrel: ")));
  }
}

TEST_P(ShowCommandTest, RowsThatAreNoWholePeriodsAndAClosedLedger) {
  auto set = ConsistentAccountSet(GetParam());
  set->SetProfile("GL", "Closed", "1");
  // The period keeps its end date, so each format has to deal with a half-filled row and not an
  // empty one.
  set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
  // A time of day stored with a date is not part of the period's day.
  set->Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2010 AND FPeriod = 4",
                       {"2010-04-30 18:30:00"});

  const std::vector<std::string> text = Lines(RunOn(*set, "show", {"--lang", "chs", "--year", "2010"}).out);
  // Account set, ledger and header lines, then the twelve periods of 2010 only. Period n therefore
  // stands at index 3 + n - 1.
  ASSERT_EQ(text.size(), 3u + 12u);
  EXPECT_THAT(text[1], HasSubstr("已结账：是"));
  // The row ends after the end date: without a start there is no number of days, and no padding is
  // left in its place.
  EXPECT_EQ(text[3 + 2], "2010     3  无日期      2010-03-31");
  EXPECT_EQ(text[3 + 3], "2010     4  2010-04-01  2010-04-30    30");

  const LauncherRun csv = RunOn(*set, "show", {"--lang", "en", "--year", "2010", "--format", "csv"});
  // A missing start and the days that depend on it are empty fields, so the row keeps its five
  // columns. The line breaks in the expected text tie it to whole rows.
  EXPECT_THAT(csv.out, HasSubstr("\r\n2010,3,,2010-03-31,\r\n2010,4,2010-04-01,2010-04-30,30\r\n"));

  const json document = json::parse(RunOn(*set, "show", {"--format", "json", "--year", "2010"}).out);
  EXPECT_EQ(document["ledger"]["closed"], true);
  EXPECT_EQ(document["periods"][2],
            (json{{"year", 2010}, {"period", 3}, {"start", nullptr}, {"end", "2010-03-31"}, {"days", nullptr}}));

  // No event for a period without a start; the others as they are.
  const std::vector<ParsedEvent> events = ParseIcs(RunOn(*set, "show", {"--format", "ics", "--year", "2010"}).out);
  // Twelve periods less the one without a start. Events after February move up by one, so index 1
  // is period 2 and index 2 is period 4.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(Day(events[1].end), "2010-03-01");
  EXPECT_EQ(Day(events[2].start), "2010-04-01");
  // The stored end is 2010-04-30 18:30; the time is dropped first and one day added after, which
  // gives 05-01.
  EXPECT_EQ(Day(events[2].end), "2010-05-01");
  EXPECT_EQ(events[2].end.is_date, 1);
}

TEST_P(ShowCommandTest, OneYearOrAYearWithoutPeriods) {
  auto set = ConsistentAccountSet(GetParam());
  const LauncherRun one = RunOn(*set, "show", {"--lang", "en", "--year", "2010", "--format", "csv"});
  EXPECT_EQ(one.exitStatus, 0);
  const std::vector<std::string> rows = Lines(one.out);
  // The header and twelve periods. The loop starts at 1 to pass over the header, and the comma in
  // the prefix ties the match to the whole year field.
  ASSERT_EQ(rows.size(), 13u);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(0, 5), "2010,") << rows[i];

  struct Case {
    const char* language;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{"chs", "账套中没有2011年的会计期间。"},
                                         {"cht", "帳套中沒有2011年的會計期間。"},
                                         {"en", "The account set has no periods of 2011."}}) {
    SCOPED_TRACE(c.language);
    const LauncherRun none = RunOn(*set, "show", {"--lang", c.language, "--year", "2011", "--format", "ics"});
    // A year without periods is status 1, apart from the 2 of a wrong command line. Standard
    // output stays empty, so no calendar without events is written.
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_THAT(none.err, HasSubstr(c.message));
  }
}

TEST_P(ShowCommandTest, CsvIsOneHeaderRowThenOneRowPerPeriod) {
  auto set = ConsistentAccountSet(GetParam());
  std::string expected = "Year,Period,Start,End,Days\r\n";
  for (int month = 1; month <= 12; ++month) {
    char row[64];
    // The period is written without a leading zero but the month in the dates with one. The length
    // of the month is used twice, as the last day and as the number of days: February gives
    // "2009,2,2009-02-01,2009-02-28,28".
    std::snprintf(row, sizeof row, "2009,%d,2009-%02d-01,2009-%02d-%02d,%d\r\n", month, month, month,
                  kMonthDays[month - 1], kMonthDays[month - 1]);
    expected += row;
  }
  const LauncherRun en = RunOn(*set, "show", {"--lang", "en", "--year", "2009", "--format", "csv"});
  EXPECT_EQ(en.exitStatus, 0);
  EXPECT_EQ(en.out, expected);
  const LauncherRun chs = RunOn(*set, "show", {"--lang", "chs", "--format", "csv"});
  EXPECT_EQ(chs.out.substr(0, chs.out.find("\r\n")), "年度,期间,开始日期,结束日期,天数");
  // Without --year both years are listed: one header and 24 periods.
  EXPECT_EQ(Lines(chs.out).size(), 25u);
}

TEST_P(ShowCommandTest, JsonHoldsTheLedgerStartAndEveryPeriod) {
  auto set = ConsistentAccountSet(GetParam());
  const LauncherRun run = RunOn(*set, "show", {"--format", "json", "--lang", "cht"});
  EXPECT_EQ(run.exitStatus, 0);
  const json document = json::parse(run.out);
  // The names of the members stay English and closed stays a boolean although the language is cht,
  // so a program can read the output under any of these settings.
  EXPECT_EQ(document["ledger"], (json{{"startYear", 2009}, {"startPeriod", 1}, {"closed", false}}));
  ASSERT_EQ(document["periods"].size(), 24u);
  // Index 13 comes after the twelve periods of 2009 and period 1 of 2010, so it is February 2010.
  EXPECT_EQ(document["periods"][13],
            (json{{"year", 2010}, {"period", 2}, {"start", "2010-02-01"}, {"end", "2010-02-28"}, {"days", 28}}));
  // The default stands in for a missing member, so a missing name fails the check in the same way
  // as an empty one.
  EXPECT_FALSE(document.value("accountSet", "").empty());
}

TEST_P(ShowCommandTest, IcsHasOneAllDayEventPerPeriodThatLibicalReadsBack) {
  auto set = ConsistentAccountSet(GetParam());
  set->AddCalendarYear(2011, 13);  // its 13th period is the single day 2011-12-31
  struct Case {
    const char* language;
    const char* firstSummary;
  };
  // Filled by the first language and compared with the second, so it also shows that a UID does
  // not depend on the language of the summary.
  std::set<std::string> uidsOfFirstRun;
  for (const Case& c : std::vector<Case>{{"chs", "2009年 第1期"}, {"en", "year 2009 period 1"}}) {
    SCOPED_TRACE(c.language);
    const LauncherRun run = RunOn(*set, "show", {"--format", "ics", "--lang", c.language});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Every line ends in CR LF.
    EXPECT_EQ(run.out.find_first_of('\n'), run.out.find("\r\n") + 1);
    // Together with the check of the first line break, equal counts mean that no line feed has
    // lost its carriage return.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), std::count(run.out.begin(), run.out.end(), '\r'));
    const std::vector<ParsedEvent> events = ParseIcs(run.out);
    ASSERT_EQ(events.size(), 12u + 12u + 13u);
    EXPECT_EQ(events[0].summary, c.firstSummary);
    std::set<std::string> uids;
    for (const ParsedEvent& event : events) {
      SCOPED_TRACE(event.summary);
      EXPECT_EQ(event.start.is_date, 1);
      EXPECT_EQ(event.end.is_date, 1);
      // The end of an all-day event is the day after the period's last day.
      EXPECT_EQ(icaltime_compare_date_only(event.start, event.end), -1);
      uids.insert(event.uid);
    }
    // A set drops duplicates, so equal sizes mean that no two periods share a UID.
    EXPECT_EQ(uids.size(), events.size());
    EXPECT_EQ(Day(events[0].start), "2009-01-01");
    EXPECT_EQ(Day(events[0].end), "2009-02-01");
    EXPECT_EQ(Day(events[1].end), "2009-03-01");
    // The last period of 2009 ends on 12-31, so its exclusive end falls in the next year.
    EXPECT_EQ(Day(events[11].end), "2010-01-01");
    EXPECT_EQ(Day(events.back().start), "2011-12-31");
    EXPECT_EQ(Day(events.back().end), "2012-01-01");
    // Imported again, the file updates the same events: the UIDs stay.
    if (uidsOfFirstRun.empty()) {
      uidsOfFirstRun = uids;
    } else {
      EXPECT_EQ(uids, uidsOfFirstRun);
    }
  }
  // The file named by its path is the same account set.
  if (GetParam() == Engine::SQLite) {
    // The path is taken out of the connection string, so both ways of naming the account set lead
    // to one file and must give the same UIDs.
    const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
    std::set<std::string> uids;
    for (const ParsedEvent& event : ParseIcs(RunLauncher({"show", path, "--format", "ics"}).out)) {
      uids.insert(event.uid);
    }
    EXPECT_EQ(uids, uidsOfFirstRun);
  }
  // Another account set's events are other events.
  auto other = ConsistentAccountSet(GetParam());
  const std::vector<ParsedEvent> events = ParseIcs(RunOn(*other, "show", {"--format", "ics"}).out);
  ASSERT_FALSE(events.empty());
  // The first event of both sets is period 1 of 2009 with the same dates, so the UID has to depend
  // on the account set as well as on the period.
  EXPECT_EQ(uidsOfFirstRun.count(events[0].uid), 0u);
}

// Every year the dialog holds gets valid all-day dates, libical's own limit of
// the year 3000 notwithstanding; the period ending on 9999-12-31, whose next
// day has no four-digit year, gives its length instead.
TEST_P(ShowCommandTest, IcsWritesTheYears100To9999) {
  auto set = ConsistentAccountSet(GetParam());
  set->AddCalendarYears({150, 3001, 9999});
  const LauncherRun run = RunOn(*set, "show", {"--format", "ics", "--lang", "en"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_THAT(run.err, Not(HasSubstr("ostrel: ")));
  EXPECT_THAT(run.out, Not(HasSubstr("00000000")));
  EXPECT_THAT(run.out, HasSubstr("DTSTART;VALUE=DATE:01500101\r\nDTEND;VALUE=DATE:01500201\r\n"));
  EXPECT_THAT(run.out, HasSubstr("DTSTART;VALUE=DATE:30011201\r\nDTEND;VALUE=DATE:30020101\r\n"));
  EXPECT_THAT(run.out, HasSubstr("DTSTART;VALUE=DATE:99991201\r\nDURATION:P31D\r\n"));
  const std::vector<ParsedEvent> events = ParseIcs(run.out);
  ASSERT_EQ(events.size(), 5u * 12u);
  std::set<std::string> starts;
  for (const ParsedEvent& event : events) {
    EXPECT_EQ(event.start.is_date, 1) << event.summary;
    starts.insert(Day(event.start));
  }
  EXPECT_EQ(starts.count("0150-12-01"), 1u);
  EXPECT_EQ(starts.count("3001-06-01"), 1u);
  EXPECT_EQ(starts.count("9999-12-01"), 1u);

  // A year of three digits is a year --year takes.
  const LauncherRun early = RunOn(*set, "show", {"--year", "150", "--format", "csv"});
  EXPECT_EQ(early.exitStatus, 0) << early.err;
  EXPECT_THAT(early.out, HasSubstr("\r\n150,1,0150-01-01,0150-01-31,31\r\n"));
}

// The text and CSV list every row; the iCalendar file cannot hold a period
// without both dates or one that ends before it starts, and says on standard
// error which it left out.
TEST_P(ShowCommandTest, IcsTellsWhichPeriodsItLeavesOut) {
  auto set = ConsistentAccountSet(GetParam());
  set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
  set->Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = 2010 AND FPeriod = 5",
                       {"2010-04-15 00:00:00"});
  const LauncherRun run = RunOn(*set, "show", {"--format", "ics", "--lang", "en"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ParseIcs(run.out).size(), 22u);
  // (A sanitizer build may add its note after the launcher's lines.)
  EXPECT_EQ(
      run.err.rfind("ostrel: Notice: year 2010 period 3 lacks its start or end date; the calendar file leaves it out.\n"
                    "ostrel: Notice: year 2010 period 5 ends before it starts; the calendar file leaves it out.\n",
                    0),
      0u)
      << run.err;
  EXPECT_EQ(run.err.find("ostrel: ", 1), run.err.find("\nostrel: ") + 1);
  EXPECT_EQ(run.err.find("ostrel: ", run.err.find("\nostrel: ") + 2), std::string::npos) << run.err;
  const LauncherRun chs = RunOn(*set, "show", {"--format", "ics", "--lang", "chs", "--year", "2010"});
  EXPECT_THAT(chs.err, HasSubstr("提示：2010年第3期缺少开始日期或结束日期，日历文件里没有它。"));
  const LauncherRun csv = RunOn(*set, "show", {"--format", "csv", "--lang", "en"});
  EXPECT_THAT(csv.err, Not(HasSubstr("ostrel: ")));
}

INSTANTIATE_TEST_SUITE_P(Engines, ShowCommandTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

TEST(ShowCommand, UsageErrorsAndHelp) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"show", "a.db", "--format", "xml"},
                                             {"show", "a.db", "--year", "99"},
                                             {"show", "a.db", "--year", "2009", "--year", "2010"},
                                             {"show", "a.db", "--format"},
                                             {"show", "a.db", "--connect", "x"},
                                             {"show", "--json", "a.db"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const LauncherRun run = RunLauncher(args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  const LauncherRun help = RunLauncher({"show", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_THAT(help.out, HasSubstr("Usage: ostrel show"));
  EXPECT_THAT(help.out, HasSubstr("--format"));
  EXPECT_THAT(RunLauncher({"--help"}).out, HasSubstr("show"));
}

}  // namespace
}  // namespace ostrel::testing
