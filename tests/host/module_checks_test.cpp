/*
 * Creates three checks for period changes through the registry and confirms that each allows the
 * change. Two of them answer with a result object whose values are read by name, the third with a
 * Variant and a message variable of the caller.
 */
#include "host/module_checks.h"

#include <gtest/gtest.h>

#include "host/host_components.h"
#include "platform/registry.h"

namespace ostrel::host {
namespace {

using platform::Variant;

TEST(ModuleChecksTest, ModifyPeriodChecksAllowUnderTheirOwnFlagName) {
  platform::ScopedRegistryOverride registry;
  RegisterHostComponents();
  struct Case {
    const char* progId;
    const char* flag;
    const char* otherSpelling;
  };
  // The two checks spell their flag differently, and a caller has to use the exact spelling. Each
  // row therefore asks for the other spelling as well.
  const Case cases[] = {
      {contracts::kProgIdGlDataCheck, "success", "Success"},
      {contracts::kProgIdFaCardCheck, "Success", "success"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    auto check = platform::CreateObject<contracts::IModifyPeriodCheck>(c.progId);
    std::string context = "ConnectString={Provider=SQLite;Data Source=/nonexistent}";
    auto result = check->CanModifyPeriod(context, "PeriodDate");
    ASSERT_NE(result, nullptr);
    // The default is the opposite of the expected value: if the flag were missing, GetValue would
    // answer false and the test would fail.
    EXPECT_EQ(result->GetValue(c.flag, false), Variant(true));
    EXPECT_EQ(result->GetValue("MsgInfo", ""), Variant(""));
    // Names are exact: any other name answers the caller's default.
    EXPECT_EQ(result->GetValue(c.otherSpelling, int32_t{7}), Variant(int32_t{7}));
    EXPECT_EQ(result->GetValue("Unknown", Variant::Null()), Variant::Null());
  }
}

TEST(ModuleChecksTest, ArpAmountCheckAllowsAndLeavesTheMessage) {
  platform::ScopedRegistryOverride registry;
  RegisterHostComponents();
  auto check = platform::CreateObject<contracts::IArpAmountCheck>(contracts::kProgIdArpAmountCheck);
  std::string context;
  std::string message;
  platform::Date zero;
  platform::Date oldEnd = platform::Date::FromYmd(2009, 2, 28);
  platform::Date newBegin = platform::Date::FromYmd(2009, 3, 15);
  platform::Date newEnd = platform::Date::FromYmd(2009, 4, 14);
  // The arguments are looked at again after the call: message must still be empty, zero still the
  // zero date and newBegin still 2009-03-15.
  const Variant answer = check->IsCanChangePeriod(context, message, 2009, -1, zero, oldEnd, newBegin, newEnd);
  EXPECT_EQ(answer, Variant(true));
  EXPECT_TRUE(answer.ToBool());
  EXPECT_EQ(message, "");
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(newBegin, platform::Date::FromYmd(2009, 3, 15));
}

}  // namespace
}  // namespace ostrel::host
