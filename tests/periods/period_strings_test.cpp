// The PeriodDateList and the MonthDayList made of a grid's start-date texts.
#include "periods/period_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "month_starts.h"
#include "periods/layouts.h"
#include "platform/date.h"
#include "platform/variant.h"

namespace ostrel::periods {
namespace {

using platform::Variant;

// Runs both list builders over the same start texts. PeriodDateList keeps the full date as eight
// digits per period, while the month-day list counts months on from the first period's year: with
// a start of 2009-04-01, 2010-01-01 becomes "1301" and 2010-03-01 becomes "1501". No periods give
// two empty strings.
TEST(PeriodStringsTest, WorkedExamples) {
  const std::vector<std::string> calendar13 = Calendar13(2009);
  struct Case {
    const char* name;
    std::vector<std::string> starts;
    std::string periodDateList;
    std::string monthDayList;
  };
  const std::vector<Case> cases = {
      {"calendar year, 12 periods", FirstOfMonths(2009, 1, 12),
       "200901012009020120090301200904012009050120090601200907012009080120090901200910012009110120091201", kTemplate12},
      {"calendar year, 13 periods", calendar13,
       "20090101200902012009030120090401200905012009060120090701200908012009090120091001200911012009120120091231",
       kTemplate13},
      {"fiscal year from April", FirstOfMonths(2009, 4, 12),
       "200904012009050120090601200907012009080120090901200910012009110120091201201001012010020120100301",
       "040105010601070108010901100111011201130114011501"},
      {"no periods", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists come from the same texts, so a group in one stands for the same period in the
    // other.
    EXPECT_EQ(PeriodDateList(c.starts), c.periodDateList);
    EXPECT_EQ(MonthDayListOfTexts(c.starts), c.monthDayList);
  }
}

TEST(PeriodStringsTest, TextFormsOfOneDateGiveOneList) {
  // Single-digit parts, slashes and a trailing blank must not change the result.
  EXPECT_EQ(PeriodDateList({"2009-1-1", "2009-3-1", "2009/4/1 "}),
            PeriodDateList({"2009-01-01", "2009-03-01", "2009-04-01"}));
  // The comparison above would also hold if both sides came out wrong in the same way, so this one
  // pins the digits.
  EXPECT_EQ(PeriodDateList({"2009-1-1", "2009-3-1", "2009/4/1 "}), "200901012009030120090401");
}

// A text that is no date drops its group; the groups after it move up. When
// it is the first period's, the month numbers count from year 0.
TEST(PeriodStringsTest, RowsThatAreNoDatesAddNoGroup) {
  const std::vector<std::string> middle{"2009-01-01", "not a date", "2009-03-01"};
  EXPECT_EQ(PeriodDateList(middle), "2009010120090301");
  EXPECT_EQ(MonthDayListOfTexts(middle), "01010301");

  // With no first date the base year is 0, so January 2009 is month 2009 * 12 + 1 = 24109 and
  // February is 24110. The groups are then "24109" + "01" and "24110" + "15", wider than four
  // digits.
  const std::vector<std::string> first{"", "2009-01-01", "2009-02-15"};
  EXPECT_EQ(PeriodDateList(first), "2009010120090215");
  EXPECT_EQ(MonthDayListOfTexts(first), "24109012411015");
}

// One zero goes in front of a text exactly one character long; anything else passes unchanged, so
// "" stays empty and -1, already two characters, stays "-1". Length is counted in characters, not
// bytes: "年" takes several bytes in UTF-8 and still gets its zero.
TEST(PeriodStringsTest, PadTwoPadsOneCharacterOnly) {
  struct Case {
    Variant value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {Variant(int32_t{0}), "00"},
      {Variant(int32_t{7}), "07"},
      {Variant(int32_t{12}), "12"},
      {Variant(int32_t{13}), "13"},
      {Variant(int32_t{100}), "100"},
      {Variant(int32_t{-1}), "-1"},
      {Variant(""), ""},
      {Variant("5"), "05"},
      {Variant(int16_t{9}), "09"},
      {Variant(3.0), "03"},
      {Variant("年"), "0年"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.IsNumber() ? "number " + c.value.ToText() : "text '" + c.value.ToText() + "'");
    EXPECT_EQ(PadTwo(c.value), c.expected);
  }
}

}  // namespace
}  // namespace ostrel::periods
