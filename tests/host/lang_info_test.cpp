/*
 * Checks how the current language is chosen: a locale name is mapped to chs, cht or en, the locale
 * variables are asked in a fixed order, and a language set by the host goes before them. The
 * environment and the host language belong to the whole process, so the tests that change them
 * hold a ScopedLocaleEnv.
 */
#include "host/lang_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/scoped_env.h"

namespace ostrel::host {
namespace {

// Sets or unsets the locale variables for one test and puts them back.
class ScopedLocaleEnv {
 public:
  // This body runs before the members are destroyed, so the host language is cleared first and the
  // variables come back after it. A language left set would decide the result of later tests.
  ~ScopedLocaleEnv() { SetHostLanguage(""); }
  // Only the three variables held below are put back, so no other name should be set through this
  // method.
  void Set(const char* name, const char* value) { ::setenv(name, value, 1); }

 private:
  testing::ScopedEnv m_lcAll{"LC_ALL", std::nullopt};
  testing::ScopedEnv m_lcMessages{"LC_MESSAGES", std::nullopt};
  testing::ScopedEnv m_lang{"LANG", std::nullopt};
};

TEST(LangInfoTest, LocaleNamesMapToLanguageIds) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // For zh the territory decides: TW, HK and MO give cht, the others listed give chs. Upper case
  // is not recognised, so EN_US ends at chs like the unknown names.
  const Case cases[] = {
      {"zh_TW.UTF-8", "cht"}, {"zh_HK", "cht"}, {"zh_MO.UTF-8", "cht"}, {"zh_CN.UTF-8", "chs"},
      {"zh_SG", "chs"},       {"zh", "chs"},    {"en_US.UTF-8", "en"},  {"en", "en"},
      {"en_GB@euro", "en"},   {"C", "chs"},     {"POSIX", "chs"},       {"de_DE.UTF-8", "chs"},
      {"EN_US", "chs"},       {"", "chs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(LanguageOfLocale(c.locale), c.language);
  }
}

TEST(LangInfoTest, FirstSetLocaleVariableDecides) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "chs"},
      {nullptr, nullptr, "en_US.UTF-8", "en"},
      {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", "cht"},
      {"zh_CN.UTF-8", "zh_TW.UTF-8", "en_US.UTF-8", "chs"},
      {"", "en_GB.UTF-8", "zh_TW.UTF-8", "en"},  // an empty variable counts as not set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + "/" + (c.lcMessages ? c.lcMessages : "-") + "/" +
                 (c.lang ? c.lang : "-"));
    // Made anew for each row, so that a variable set by the row before is gone and nullptr really
    // means not set.
    ScopedLocaleEnv env;
    if (c.lcAll) env.Set("LC_ALL", c.lcAll);
    if (c.lcMessages) env.Set("LC_MESSAGES", c.lcMessages);
    if (c.lang) env.Set("LANG", c.lang);
    EXPECT_EQ(LangInfo().CurrentLanguage(), c.language);
  }
}

TEST(LangInfoTest, HostSettingOverridesLocaleUntilCleared) {
  ScopedLocaleEnv env;
  env.Set("LANG", "en_US.UTF-8");
  // One object lives through all the changes, so it has to look up the setting on each call and
  // not keep its first answer.
  LangInfo info;

  SetHostLanguage("cht");
  EXPECT_EQ(info.CurrentLanguage(), "cht");
  SetHostLanguage("chs");
  EXPECT_EQ(info.CurrentLanguage(), "chs");
  SetHostLanguage("zh_HK.UTF-8");  // a locale name is mapped, not passed on
  EXPECT_EQ(info.CurrentLanguage(), "cht");
  SetHostLanguage("");
  EXPECT_EQ(info.CurrentLanguage(), "en");
}

}  // namespace
}  // namespace ostrel::host
