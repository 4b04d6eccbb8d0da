// A period's span as the periods are stored.
#include "periods/period_span.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"

namespace ostrel::periods {
namespace {

TEST(PeriodSpanTest, APeriodEndsTheDayBeforeTheNextOrTheAnniversary) {
  const std::vector<std::string> starts{"2008-03-01", "2008-06-15", "no date", "2009-01-01"};
  struct Case {
    int32_t period;
    bool known;
    const char* start;
    const char* end;
    int64_t days;
  };
  const std::vector<Case> cases = {
      {1, true, "2008-03-01", "2008-06-14", 106},
      {2, false, "", "", 0},  // the next start is no date
      {3, false, "", "", 0},  // its own start is no date
      {4, true, "2009-01-01", "2009-02-28", 59},
      {0, false, "", "", 0},
      {5, false, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("period " + std::to_string(c.period));
    const std::optional<PeriodSpan> span = SpanOf(starts, c.period);
    ASSERT_EQ(span.has_value(), c.known);
    if (!span) continue;
    EXPECT_EQ(platform::DateToText(span->start), c.start);
    EXPECT_EQ(platform::DateToText(span->end), c.end);
    EXPECT_EQ(span->days, c.days);
  }
}

}  // namespace
}  // namespace ostrel::periods
