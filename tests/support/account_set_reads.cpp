/*
 * Reads an account set back from its database, so that tests can compare what is stored with what
 * they expect. Each method opens its own connection and runs one query, and the period dates pass
 * through a shared helper that brings them to one spelling.
 */
#include <gtest/gtest.h>

#include "account_sets.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/variant.h"

namespace ostrel::testing {

namespace {

// One column of the year's periods in period order, each date as "YYYY-MM-DD".
std::vector<std::string> PeriodDates(const TestAccountSet& set, const std::string& column, int year) {
  // The year is bound, but the column is pasted in, so it must be a name from the code.
  std::vector<std::string> dates;
  auto records = set.Open()->Query("SELECT " + column + " FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod", {year});
  for (; !records->Eof(); records->MoveNext()) {
    dates.push_back(platform::DateToText(platform::TextToDate(records->Field(0).ToText())));
  }
  return dates;
}

}  // namespace

std::vector<int> TestAccountSet::StoredYears() const {
  std::vector<int> years;
  auto records = Open()->Query("SELECT DISTINCT FYear FROM t_PeriodDate ORDER BY FYear");
  for (; !records->Eof(); records->MoveNext()) years.push_back(static_cast<int>(records->Field(0).ToDouble()));
  return years;
}

std::vector<std::string> TestAccountSet::StoredStarts(int year) const {
  return PeriodDates(*this, "FStartDate", year);
}

std::vector<std::string> TestAccountSet::StoredEnds(int year) const {
  return PeriodDates(*this, "FEndDate", year);
}

std::string TestAccountSet::StoredProfile(const std::string& category, const std::string& key) const {
  auto records = Open()->Query("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?",
                               {platform::Variant(category), platform::Variant(key)});
  return records->Eof() ? "<none>" : records->Field(0).ToText();
}

bool TestAccountSet::WorkTableExists() const {
  try {
    Open()->Query("SELECT COUNT(*) FROM PeriodDate");
    return true;
  } catch (const platform::Error& error) {
    // Any other error fails the test, though the answer is still false.
    EXPECT_EQ(error.Number(), platform::kErrTableMissing) << error.Description();
    return false;
  }
}

}  // namespace ostrel::testing
