// The PeriodDateList and the MonthDayList of a year's start dates.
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

using platform::Date;
using platform::Variant;

Date D(const char* text) {
  return platform::TextToDate(text);
}

TEST(PeriodStringsTest, WorkedExamples) {
  std::vector<Date> calendar13 = FirstsOfMonths(2009, 1, 12);
  calendar13.push_back(Date::FromYmd(2009, 12, 31));
  struct Case {
    const char* name;
    std::vector<Date> starts;
    std::string periodDateList;
    std::string monthDayList;
  };
  const std::vector<Case> cases = {
      {"calendar year, 12 periods", FirstsOfMonths(2009, 1, 12),
       "200901012009020120090301200904012009050120090601200907012009080120090901200910012009110120091201", kTemplate12},
      {"calendar year, 13 periods", calendar13,
       "20090101200902012009030120090401200905012009060120090701200908012009090120091001200911012009120120091231",
       kTemplate13},
      {"fiscal year from April", FirstsOfMonths(2009, 4, 12),
       "200904012009050120090601200907012009080120090901200910012009110120091201201001012010020120100301",
       "040105010601070108010901100111011201130114011501"},
      {"a time of day is no part of either",
       {D("2009-01-01 10:30:00"), D("2009-02-15 23:59:59")},
       "2009010120090215",
       "01010215"},
      {"a year of three digits is not padded",
       {Date::FromYmd(999, 7, 1), Date::FromYmd(1000, 1, 1)},
       "999070110000101",
       "07011301"},
      {"no periods", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PeriodDateList(c.starts), c.periodDateList);
    EXPECT_EQ(MonthDayList(c.starts), c.monthDayList);
  }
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
