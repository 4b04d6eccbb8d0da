// The answers of the components a commit asks: whether a module check
// refuses and with which text, and the period updater's overlap refusals.
#include "periods/check_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"
#include "support/error_number.h"

namespace ostrel::periods {
namespace {

using platform::Variant;

TEST(CheckAnswersTest, OnlyFalseAndWhatComparesEqualToItRefuses) {
  struct Case {
    const char* name;
    Variant flag;
    bool refuses;
  };
  const std::vector<Case> cases = {
      {"True", Variant(true), false},           {"False", Variant(false), true},
      {"Null", Variant::Null(), false},         {"Empty", Variant(), true},
      {"0", Variant(int32_t{0}), true},         {"-1", Variant(int16_t{-1}), false},
      {"text False", Variant(" false "), true}, {"text True", Variant("TRUE"), false},
      {"text 0", Variant("0"), true},           {"text 2", Variant("2"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckRefuses(c.flag), c.refuses);
  }
  EXPECT_EQ(testing::ErrorNumberOf([] { CheckRefuses(Variant("no")); }), platform::kErrTypeMismatch);
}

TEST(CheckAnswersTest, ARefusalWithoutTextOfItsOwnNamesTheModule) {
  struct Case {
    const char* name;
    Variant message;
    CheckRefusal refusal;
  };
  const std::vector<Case> cases = {
      {"its own text", Variant("期间已结账"), {false, "期间已结账"}},
      {"empty text", Variant(""), {true, ""}},
      {"Null", Variant::Null(), {true, ""}},
      {"a number as text", Variant(int32_t{7}), {false, "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RefusalOf(c.message), c.refusal);
  }
  // Asked in this order, each with its flag's key.
  EXPECT_STREQ(kGlDataCheck.flagKey, "success");
  EXPECT_STREQ(kFaCardCheck.flagKey, "Success");
  EXPECT_EQ(kArpAmountCheck.flagKey, nullptr);
}

TEST(CheckAnswersTest, OverlapRefusalsNameTheNeighbourAndTheirDates) {
  EXPECT_EQ(OverlapOf(platform::kErrUpdaterOverlapsPrevious), OverlapSide::Previous);
  EXPECT_EQ(OverlapOf(platform::kErrUpdaterOverlapsNext), OverlapSide::Next);
  EXPECT_EQ(OverlapOf(platform::kErrUpdaterRefusal), std::nullopt);
  EXPECT_EQ(OverlapOf(platform::kErrInvalidCall), std::nullopt);

  struct Case {
    const char* description;
    std::optional<OverlapParts> parts;
  };
  const std::vector<Case> cases = {
      {"2010-01-01 2009 2010-01-31", OverlapParts{"2010-01-01", "2009", "2010-01-31"}},
      {"a b c", OverlapParts{"a", "b", "c"}},
      {"2010-01-01  2010-01-31", OverlapParts{"2010-01-01", "", "2010-01-31"}},
      {"2010-01-01 2009", std::nullopt},
      {"2010-01-01 2009 2010-01-31 x", std::nullopt},
      {"", std::nullopt},
      {"overlap", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.description + "'");
    EXPECT_EQ(ReadOverlapDescription(c.description), c.parts);
  }
}

}  // namespace
}  // namespace ostrel::periods
