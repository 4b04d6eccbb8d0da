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

// Only False and what the legacy comparison takes for it refuses; a refusal
// without text of its own names the module.
TEST(CheckAnswersTest, OnlyFalseRefusesAndARefusalWithoutTextNamesTheModule) {
  struct Case {
    const char* name;
    Variant flag;
    Variant message;
    std::optional<CheckRefusal> refusal;  // none: the check allows
  };
  const CheckRefusal namesModule{true, ""};
  const std::vector<Case> cases = {
      {"True", Variant(true), Variant("ignored"), std::nullopt},
      {"Null", Variant::Null(), Variant(""), std::nullopt},
      {"-1", Variant(int16_t{-1}), Variant(""), std::nullopt},
      {"text True", Variant("TRUE"), Variant(""), std::nullopt},
      {"text 2", Variant("2"), Variant(""), std::nullopt},
      {"False with its own text", Variant(false), Variant("期间已结账"), CheckRefusal{false, "期间已结账"}},
      {"False with empty text", Variant(false), Variant(""), namesModule},
      {"False with Null text", Variant(false), Variant::Null(), namesModule},
      {"False with a number as text", Variant(false), Variant(int32_t{7}), CheckRefusal{false, "7"}},
      {"Empty", Variant(), Variant(""), namesModule},
      {"0", Variant(int32_t{0}), Variant("x"), CheckRefusal{false, "x"}},
      {"text False", Variant(" false "), Variant(""), namesModule},
      {"text 0", Variant("0"), Variant(""), namesModule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<CheckRefusal> refusal =
        CheckRefuses(c.flag) ? std::optional<CheckRefusal>(RefusalOf(c.message)) : std::nullopt;
    EXPECT_EQ(refusal, c.refusal);
  }
  EXPECT_EQ(testing::ErrorNumberOf([] { CheckRefuses(Variant("no")); }), platform::kErrTypeMismatch);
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
