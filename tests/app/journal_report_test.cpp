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

// Builds the entry in memory, so the wording is tested without a database or a launcher run.
TEST(JournalReport, EveryKindOfChangeIsToldInWords) {
  JournalEntry entry;
  entry.id = 7;
  entry.timeUtc = "2026-12-22 09:15:00";
  entry.user = {StoredText("甲"), StoredText("16394")};
  entry.multiplier = 13;
  // The last two members are the bounds before and after the save. Only the first present means
  // deleted, both mean changed, only the second means added. Period 13 is added with a start but
  // no end, which is told as （无值）.
  entry.periods = {
      {2008, 12, Bounds("2008-12-01 00:00:00", "2008-12-31 00:00:00"), std::nullopt},
      {2009, 3, Bounds("2009-03-01 00:00:00", "2009-03-31 00:00:00"),
       Bounds("2009-03-15 00:00:00", "2009-04-14 00:00:00")},
      {2009, 13, std::nullopt, PeriodBounds{StoredText("2009-12-31 00:00:00"), std::nullopt}},
  };
  // Three states have to stay apart: std::nullopt is a setting that does not exist, std::in_place
  // makes one that exists without a value, and StoredText("") is one with an empty text. GL/Note
  // goes from the second to the third, so it is told as changed and not as added.
  entry.profile = {
      {"GL", "Note", std::optional<StoredText>(std::in_place), StoredText("")},
      {"GL", "PeriodCount", StoredText("12"), StoredText("13")},
      {"PA", "Old", StoredText("x"), std::nullopt},
      {"PA", "PeriodCount", std::nullopt, StoredText("13")},
  };
  const app::LauncherTexts chs("chs");
  // The whole list is compared, which also fixes the order: heading, multiplier, periods,
  // settings. The midnight times of the bounds are not shown.
  EXPECT_EQ(app::TellJournalEntry(entry, chs),
            (std::vector<std::string>{
                "7. 2026-12-22 09:15:00 UTC，用户 甲（用户 ID 16394）",
                "检查列 FCheck 的乘数：13",
                "2008年第12期：删除（原为 2008-12-01 至 2008-12-31）",
                "2009年第3期：2009-03-01 至 2009-03-31，改为 2009-03-15 至 2009-04-14",
                "2009年第13期：新增，2009-12-31 至 （无值）",
                "设置 GL/Note：（无值） 改为 （空）",
                "设置 GL/PeriodCount：12 改为 13",
                "设置 PA/Old：删除（原为 x）",
                "设置 PA/PeriodCount：新增，13",
            }));
  const auto english = app::TellJournalEntry(entry, app::LauncherTexts("en"));
  // Nine lines are the heading, the multiplier, three periods and four settings.
  ASSERT_EQ(english.size(), 9u);
  EXPECT_EQ(english[0], "7. 2026-12-22 09:15:00 UTC, user 甲 (user ID 16394)");
  EXPECT_EQ(english[3], "2009 period 3: 2009-03-01 to 2009-03-31, now 2009-03-15 to 2009-04-14");
}

// Sets only the ID and the time. The user left out is told as unknown, the multiplier left out as
// a closed ledger, and the two empty lists as one line saying that nothing changed.
TEST(JournalReport, ClosedLedgerUnknownUserAndNoChange) {
  JournalEntry entry;
  entry.id = 1;
  entry.timeUtc = "2026-12-22 09:15:00";
  EXPECT_EQ(app::TellJournalEntry(entry, app::LauncherTexts("chs")),
            (std::vector<std::string>{"1. 2026-12-22 09:15:00 UTC，用户 （未知）", "未设置检查列 FCheck（总账已结账）",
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
