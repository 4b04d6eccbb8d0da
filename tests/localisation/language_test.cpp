/*
 * Checks how the host's answer becomes a language code and ID, and how long that answer is kept.
 * DetectLanguage puts the question to the host, while GetLanguageCode and GetLanguageID work from
 * a remembered result that lasts until ResetForTests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fake_components.h"
#include "localisation/mdl_language.h"

namespace ostrel::localisation::testing {
namespace {

using DetectLanguageTest = LanguageTest;

// Matching is by exact text: "EN", "en " and "en_US" all fall back to Simplified Chinese, as does
// a failing host.
TEST_F(DetectLanguageTest, OnlyExactIdsSelectALanguage) {
  struct Case {
    std::optional<std::string> host;  // nullopt: CurrentLanguage fails
    int code;
    const char* id;
  };
  const Case cases[] = {
      {"cht", kLanguageCht, "cht"},   {"en", kLanguageEn, "en"},    {"chs", kLanguageChs, "chs"},
      {"EN", kLanguageChs, "chs"},    {"Cht", kLanguageChs, "chs"}, {"en ", kLanguageChs, "chs"},
      {"en_US", kLanguageChs, "chs"}, {"", kLanguageChs, "chs"},    {std::nullopt, kLanguageChs, "chs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host.value_or("(fails)"));
    // Without this the first case's "cht" would be remembered and returned for the rest.
    ResetForTests();
    HostLanguage(c.host);
    EXPECT_EQ(DetectLanguage(), c.code);
    EXPECT_EQ(GetLanguageCode(), c.code);
    EXPECT_EQ(GetLanguageID(), c.id);
  }
}

TEST_F(DetectLanguageTest, MissingComponentGivesSimplifiedChinese) {
  EXPECT_EQ(DetectLanguage(), kLanguageChs);
  CountMissing(contracts::kProgIdLangInfo);
  EXPECT_EQ(GetLanguageID(), "chs");
  // A count of 1 also shows that the DetectLanguage call above left nothing remembered; otherwise
  // GetLanguageID would not have asked at all.
  EXPECT_EQ(created[contracts::kProgIdLangInfo], 1);
}

TEST_F(DetectLanguageTest, FirstAnswerSticksUntilReset) {
  std::string hostLanguage = "en";
  // The host changes its mind after the first question.
  platform::ScopedRegistryOverride registry;
  // Captures the local by reference, so changing hostLanguage later changes what the same
  // component answers.
  registry.Register(contracts::kProgIdLangInfo, [&hostLanguage, this]() -> platform::ComponentPtr {
    ++created[contracts::kProgIdLangInfo];
    return std::make_shared<FakeLangInfo>([&hostLanguage] { return hostLanguage; });
  });

  EXPECT_EQ(GetLanguageID(), "en");
  hostLanguage = "cht";
  EXPECT_EQ(GetLanguageCode(), kLanguageEn);
  EXPECT_EQ(GetLanguageID(), "en");
  EXPECT_EQ(created[contracts::kProgIdLangInfo], 1);
  EXPECT_EQ(DetectLanguage(), kLanguageCht);  // the host itself did change

  ResetForTests();  // as a fresh load of the component
  EXPECT_EQ(GetLanguageID(), "cht");
}

}  // namespace
}  // namespace ostrel::localisation::testing
