// How `ostrel history` tells an entry: every kind of change in words, the
// user and the multiplier, and which entries --year keeps.
#include "app/journal_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::testing {
namespace {

using contracts::JournalEntry;
using contracts::PeriodBounds;
using contracts::StoredText;

// For a period that has both ends. One with a missing end is written out as PeriodBounds with
// std::nullopt, as period 13 of 2009 below.
PeriodBounds Bounds(const char* start, const char* end) {
  return {StoredText(start), StoredText(end)};
}

TEST(JournalReport, EveryKindOfChangeIsToldInWords) {
  JournalEntry entry;
  entry.id = 7;
  entry.timeUtc = "2026-12-22 09:15:00";
  entry.user = {StoredText("甲"), StoredText("16394")};
  entry.multiplier = 13;
  entry.periods = {
      {2008, 12, Bounds("2008-12-01 00:00:00", "2008-12-31 00:00:00"), std::nullopt},
      {2009, 3, Bounds("2009-03-01 00:00:00", "2009-03-31 00:00:00"),
       Bounds("2009-03-15 00:00:00", "2009-04-14 00:00:00")},
      {2009, 13, std::nullopt, PeriodBounds{StoredText("2009-12-31 00:00:00"), std::nullopt}},
  };
  entry.profile = {
      {"GL", "Note", std::optional<StoredText>(std::in_place), StoredText("")},
      {"GL", "PeriodCount", StoredText("12"), StoredText("13")},
      {"PA", "Old", StoredText("x"), std::nullopt},
      {"PA", "PeriodCount", std::nullopt, StoredText("13")},
  };
  const app::LauncherTexts chs("chs");
  EXPECT_EQ(app::TellJournalEntry(entry, chs),
            (std::vector<std::string>{
                "7. 2026-12-22 09:15:00 UTC，用户 甲（用户 ID 16394）",
                "检查列 FCheck 的乘数：13",
                "2008年第12期：删除（原为 2008-12-01 至 2008-12-31）",
                "2009年第3期：2009-03-01 至 2009-03-31，改为 2009-03-15 至 2009-04-14",
                "2009年第13期：新增，2009-12-31 至 （无值）",
                "设置 GL/Note：（无值） 改为 （空）",
                "会计期间数（GL/PeriodCount）：12 改为 13",
                "设置 PA/Old：删除（原为 x）",
                "会计期间数（PA/PeriodCount）：新增，13",
            }));
  const auto english = app::TellJournalEntry(entry, app::LauncherTexts("en"));
  ASSERT_EQ(english.size(), 9u);
  EXPECT_EQ(english[0], "7. 2026-12-22 09:15:00 UTC, user 甲 (user ID 16394)");
  EXPECT_EQ(english[3], "2009 period 3: 2009-03-01 to 2009-03-31, now 2009-03-15 to 2009-04-14");
}

// The entries a save writes are told by what they mean, in the dialog's own
// words where it shows them, with the key beside; the calendar-month flag as
// yes or no and the MonthDayList as the periods' start days. A value of
// another form is shown as stored.
TEST(JournalReport, LedgerEntriesAreToldByTheirMeaningWithTheirKeys) {
  const std::string calendarMonths = "010102010301040105010601070108010901100111011201";
  const std::string thirteen = calendarMonths + "1231";
  const auto change = [](const char* category, const char* key, std::optional<StoredText> before,
                         std::optional<StoredText> after) {
    return contracts::ProfileChange{category, key, std::move(before), std::move(after)};
  };
  const struct {
    const char* name;
    contracts::ProfileChange change;
    std::string chs;
    std::string en;
    std::string cht;
  } cases[] = {
      {"the start year", change("GL", "StartYear", StoredText("2009"), StoredText("2010")),
       "启用会计年度（GL/StartYear）：2009 改为 2010", "Start year (GL/StartYear): 2009, now 2010",
       "啟用會計年度（GL/StartYear）：2009 改為 2010"},
      {"the start period mirrored under PA", change("PA", "StartPeriod", std::nullopt, StoredText("1")),
       "启用会计期间（PA/StartPeriod）：新增，1", "Start period (PA/StartPeriod): added, 1",
       "啟用會計期間（PA/StartPeriod）：新增，1"},
      {"the calendar-month flag", change("GL", "PeriodByMonth", StoredText("0"), StoredText("1")),
       "自然年度会计期间（GL/PeriodByMonth）：否 改为 是", "Calendar months (GL/PeriodByMonth): no, now yes",
       "自然年度會計期間（GL/PeriodByMonth）：否 改為 是"},
      {"a calendar-month flag that is neither 0 nor 1", change("PA", "PeriodByMonth", StoredText("2"), std::nullopt),
       "自然年度会计期间（PA/PeriodByMonth）：删除（原为 2）", "Calendar months (PA/PeriodByMonth): removed (was 2)",
       "自然年度會計期間（PA/PeriodByMonth）：刪除（原為 2）"},
      {"the change of the start year", change("GL", "YearDifference", StoredText("0"), StoredText("1")),
       "启用会计年度的变动（GL/YearDifference）：0 改为 1", "Change of the start year (GL/YearDifference): 0, now 1",
       "啟用會計年度的變動（GL/YearDifference）：0 改為 1"},
      {"the period count", change("GL", "PeriodCount", StoredText("12"), StoredText("13")),
       "会计期间数（GL/PeriodCount）：12 改为 13", "Periods (GL/PeriodCount): 12, now 13",
       "會計期間數（GL/PeriodCount）：12 改為 13"},
      {"twelve calendar months become thirteen periods",
       change("GL", "PeriodDates", StoredText(calendarMonths), StoredText(thirteen)),
       "启用会计年度各期的开始日期（GL/PeriodDates）：01-01、02-01、03-01、04-01、05-01、06-01、07-01、08-01、09-01、"
       "10-01、11-01、12-01 改为 01-01、02-01、03-01、04-01、05-01、06-01、07-01、08-01、09-01、10-01、11-01、12-01、"
       "12-31",
       "Start dates of the start year's periods (GL/PeriodDates): 01-01, 02-01, 03-01, 04-01, 05-01, 06-01, 07-01, "
       "08-01, 09-01, 10-01, 11-01, 12-01, now 01-01, 02-01, 03-01, 04-01, 05-01, 06-01, 07-01, 08-01, 09-01, 10-01, "
       "11-01, 12-01, 12-31",
       "啟用會計年度各期的開始日期（GL/PeriodDates）：01-01、02-01、03-01、04-01、05-01、06-01、07-01、08-01、09-01、"
       "10-01、11-01、12-01 改為 01-01、02-01、03-01、04-01、05-01、06-01、07-01、08-01、09-01、10-01、11-01、12-01、"
       "12-31"},
      {"a year that starts in December of the calendar year before",
       change("GL", "PeriodDates", std::nullopt, StoredText("122613261426")),
       "启用会计年度各期的开始日期（GL/PeriodDates）：新增，12-26、01-26（次年）、02-26（次年）",
       "Start dates of the start year's periods (GL/PeriodDates): added, 12-26, 01-26 (next year), 02-26 (next year)",
       "啟用會計年度各期的開始日期（GL/PeriodDates）：新增，12-26、01-26（次年）、02-26（次年）"},
      {"a day past 31, and Null", change("GL", "PeriodDates", StoredText("01010232"), StoredText(std::nullopt)),
       "启用会计年度各期的开始日期（GL/PeriodDates）：01010232 改为 （无值）",
       "Start dates of the start year's periods (GL/PeriodDates): 01010232, now (no value)",
       "啟用會計年度各期的開始日期（GL/PeriodDates）：01010232 改為 （無值）"},
      {"start days that are no digits, and empty", change("GL", "PeriodDates", StoredText("0101x201"), StoredText("")),
       "启用会计年度各期的开始日期（GL/PeriodDates）：0101x201 改为 （空）",
       "Start dates of the start year's periods (GL/PeriodDates): 0101x201, now (empty)",
       "啟用會計年度各期的開始日期（GL/PeriodDates）：0101x201 改為 （空）"},
      {"a month past the next December", change("GL", "PeriodDates", StoredText("2501"), std::nullopt),
       "启用会计年度各期的开始日期（GL/PeriodDates）：删除（原为 2501）",
       "Start dates of the start year's periods (GL/PeriodDates): removed (was 2501)",
       "啟用會計年度各期的開始日期（GL/PeriodDates）：刪除（原為 2501）"},
      {"a key of another category keeps its key alone", change("AR", "StartYear", StoredText("1"), StoredText("2")),
       "设置 AR/StartYear：1 改为 2", "Setting AR/StartYear: 1, now 2", "設定 AR/StartYear：1 改為 2"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    JournalEntry entry;
    entry.id = 2;
    entry.timeUtc = "2026-12-22 09:15:00";
    entry.multiplier = 12;
    entry.profile = {row.change};
    for (const auto& [language, expected] :
         {std::pair<const char*, const std::string&>{"chs", row.chs}, {"en", row.en}, {"cht", row.cht}}) {
      SCOPED_TRACE(language);
      const std::vector<std::string> lines = app::TellJournalEntry(entry, app::LauncherTexts(language));
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[2], expected);
    }
  }
}

TEST(JournalReport, ClosedLedgerUnknownUserAndNoChange) {
  JournalEntry entry;
  entry.id = 1;
  entry.timeUtc = "2026-12-22 09:15:00";
  EXPECT_EQ(app::TellJournalEntry(entry, app::LauncherTexts("chs")),
            (std::vector<std::string>{"1. 2026-12-22 09:15:00 UTC，用户 （未知）",
                                      "未重建检查列 FCheck（总账已结账的保存或 ostrel repair 不重建它）",
                                      "本次保存没有改变会计期间和设置。"}));
}

// The first entry is kept for 2010 by its period and for 2009 by its start year. The third has
// neither, so it appears only when no year is given. The IDs also show that the order of the input
// is kept.
TEST(JournalReport, YearKeepsEntriesThatChangedItsPeriodsOrHadItAsStartYear) {
  JournalEntry periods2010;
  periods2010.id = 3;
  periods2010.startYear = 2009;
  periods2010.periods = {{2010, 4, std::nullopt, Bounds("2010-04-10 00:00:00", "2010-04-30 00:00:00")}};
  JournalEntry start2011;
  start2011.id = 2;
  start2011.startYear = 2011;
  JournalEntry unknown;
  unknown.id = 1;
  const std::vector<JournalEntry> all = {periods2010, start2011, unknown};
  const struct {
    std::optional<int32_t> year;
    std::vector<int64_t> ids;
  } cases[] = {{std::nullopt, {3, 2, 1}}, {2010, {3}}, {2009, {3}}, {2011, {2}}, {1999, {}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.year ? std::to_string(*row.year) : "all");
    std::vector<int64_t> ids;
    for (const auto& entry : app::EntriesOfYear(all, row.year)) ids.push_back(entry.id);
    EXPECT_EQ(ids, row.ids);
  }
}

}  // namespace
}  // namespace ostrel::testing
