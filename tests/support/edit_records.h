// The calendar year 2009 as a year's load leaves it, and an edit record as
// texts, for the tests of a person's start-date edits against the engine and
// through the dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "periods/shown_year.h"
#include "platform/date.h"

namespace ostrel::testing {

inline platform::Date D(const char* text) {
  return platform::TextToDate(text);
}

// Period p of a calendar year 2009 of `periods` periods: it starts on the 1st
// (a thirteenth on 31 December) and carries its last day.
struct CalendarPeriod {
  platform::Date start;
  platform::Date end;
};
inline CalendarPeriod CalendarPeriodOf2009(int p, int periods) {
  using platform::Date;
  const Date start = p <= 12 ? Date::FromYmd(2009, p, 1) : Date::FromYmd(2009, 12, 31);
  Date end = p < 12 ? Date::FromYmd(2009, p + 1, 0) : Date::FromYmd(2009, 12, 31);
  if (p == 12 && periods > 12) end = Date::FromYmd(2009, 12, 30);
  return {start, end};
}

// An edit record with its dates as texts.
struct RecordTexts {
  int32_t period = 0;
  std::string oldBegin;
  std::string oldEnd;
  std::string newBegin;
  std::string newEnd;
};

inline void ExpectRecord(const periods::EditRecord& actual, const RecordTexts& expected) {
  EXPECT_EQ(actual.period, expected.period);
  EXPECT_EQ(platform::DateToText(actual.oldBegin), expected.oldBegin);
  EXPECT_EQ(platform::DateToText(actual.oldEnd), expected.oldEnd);
  EXPECT_EQ(platform::DateToText(actual.newBegin), expected.newBegin);
  EXPECT_EQ(platform::DateToText(actual.newEnd), expected.newEnd);
}

}  // namespace ostrel::testing
