#include "platform/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace ostrel::platform {
namespace {

// An action that finishes without throwing is recorded as a failure, so a conversion that wrongly
// succeeds can't go unnoticed.
void ExpectTypeMismatch(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), kErrTypeMismatch);
  }
}

TEST(VariantText, GivesTheLegacyTextForms) {
  struct Row {
    Variant value;
    std::string text;
  };
  // A date at midnight prints without a time, one at noon with it. The string row also guards
  // overload choice: a literal converts to bool more readily than to std::string, which would
  // print "True".
  const std::vector<Row> rows = {
      {Variant(2009.0), "2009"},
      {Variant(0.5), "0.5"},
      {Variant(int16_t{7}), "7"},
      {Variant(int32_t{-12}), "-12"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(), ""},
      {Variant("会计期间"), "会计期间"},
      {Variant(Date::FromYmd(2009, 3, 15)), "2009-03-15"},
      {Variant(Date::FromYmdHms(2009, 3, 15, 12, 0, 0)), "2009-03-15 12:00:00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.value.ToText(), row.text);
  }
  try {
    Variant::Null().ToText();
    FAIL() << "Null gave a text";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), kErrTypeMismatch);
    EXPECT_NE(error.Description().find("Null"), std::string::npos);
  }
}

TEST(VariantConversion, BooleansAndNumbers) {
  struct Row {
    Variant value;
    bool boolean;
    std::optional<double> number;  // none: the value is no number
  };
  // True counts as -1, not 1. The words True and False convert to a boolean in any case but not to
  // a number, marked by {}; other text goes by its numeric value, so "0" is false and "2" true.
  const std::vector<Row> rows = {
      {Variant(), false, 0},           {Variant(true), true, -1},      {Variant(false), false, 0},
      {Variant(int32_t{0}), false, 0}, {Variant(int16_t{2}), true, 2}, {Variant(0.5), true, 0.5},
      {Variant("True"), true, {}},     {Variant("fALSE"), false, {}},  {Variant("0"), false, 0},
      {Variant("2"), true, 2},         {Variant(" 1.5 "), true, 1.5},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(rows[i].value.ToBool(), rows[i].boolean);
    if (rows[i].number) {
      EXPECT_EQ(rows[i].value.ToDouble(), *rows[i].number);
    } else {
      ExpectTypeMismatch([&] { rows[i].value.ToDouble(); });
    }
  }
  // Text that is neither a boolean word nor a number is refused rather than taken as false.
  ExpectTypeMismatch([] { Variant("yes").ToBool(); });
  ExpectTypeMismatch([] { Variant::Null().ToBool(); });
  ExpectTypeMismatch([] { Variant::Null().ToDouble(); });
}

TEST(VariantKinds, EmptyNullAndWidthsAreDistinct) {
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_FALSE(Variant().IsNull());
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_NE(Variant(), Variant::Null());
  // Equality looks at the stored kind as well as the value, so a 16-bit 1, a 32-bit 1 and 1.0 all
  // differ. A literal and a std::string both end up as the same text kind.
  EXPECT_NE(Variant(int16_t{1}), Variant(int32_t{1}));
  EXPECT_NE(Variant(int32_t{1}), Variant(1.0));
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
  EXPECT_TRUE(Variant(int16_t{1}).IsNumber());
  EXPECT_TRUE(Variant(1.0).IsNumber());
  EXPECT_FALSE(Variant("1").IsNumber());
  EXPECT_FALSE(Variant(true).IsNumber());
}

// A stored start or end as the readers take it: a date value as it is, a
// text or number that names a day; strictly, Null and a text that is no date
// fail, leniently they are absent.
TEST(VariantDate, ReadsADateValueOrTheTextOfOne) {
  const Date noon = Date::FromYmdHms(2009, 3, 1, 12, 0, 0);
  struct Case {
    const char* name;
    Variant value;
    std::optional<Date> date;  // absent: no date
  };
  const std::vector<Case> cases = {
      {"a date value, its time kept", Variant(noon), noon},
      {"the database's text", Variant("2009-03-01 00:00:00"), Date::FromYmd(2009, 3, 1)},
      {"a text with its time", Variant("2009-03-01 12:00:00"), noon},
      {"eight digits", Variant(20090301.0), Date::FromYmd(2009, 3, 1)},
      {"eight digits as text", Variant("20090301"), Date::FromYmd(2009, 3, 1)},
      {"a text that is no date", Variant("March"), std::nullopt},
      {"a day that does not exist", Variant("2009-02-29"), std::nullopt},
      {"Null", Variant::Null(), std::nullopt},
      {"Empty", Variant(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TryDateOfValue(c.value), c.date);
    if (c.date) {
      EXPECT_EQ(DateOfValue(c.value), *c.date);
    } else {
      ExpectTypeMismatch([&] { DateOfValue(c.value); });
    }
  }
}

}  // namespace
}  // namespace ostrel::platform
