/*
 * Pins down the text lookup of mdlLanguage: when the resource loader is created, what it is told,
 * and what the caller gets back when a step fails. GetResString, TranslateText and FormatResString
 * are run against the fakes, and the shared log and creation counts show which host calls were
 * made. The rule behind most tests is that a failed translation returns the text exactly as
 * passed, whereas a failed formatter raises its error. The host language is remembered after the
 * first question, so tests that change it call ResetForTests first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_components.h"
#include "localisation/mdl_language.h"

namespace ostrel::localisation::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TranslateTest = LanguageTest;

TEST_F(TranslateTest, SimplifiedChineseHostCreatesNoResourceComponent) {
  HostLanguage("chs");
  // Installed only to count: had either loader been asked for, its count below would not be 0.
  CountMissing(contracts::kProgIdResLoader);
  CountMissing(contracts::kProgIdFrmResLoader);
  MsgFormatter();

  for (const char* text : {"会计期间", " Quorin提示  ", "", "   ", "\t第"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(GetResString(text), text);
    EXPECT_EQ(TranslateText(text, 1, ""), text);
  }
  // Skipping the translation does not skip the formatter, which receives the original template.
  EXPECT_EQ(FormatResString("启用会计年度不能大于%1", {platform::Variant("2010")}), "formatted:启用会计年度不能大于%1");

  EXPECT_EQ(created[contracts::kProgIdLangInfo], 1);  // asked once, then remembered
  EXPECT_EQ(created[contracts::kProgIdResLoader], 0);
  EXPECT_EQ(created[contracts::kProgIdFrmResLoader], 0);
}

TEST_F(TranslateTest, LookupKeepsCountedBlanksAroundTheAnswer) {
  HostLanguage("en");
  FakeResLoader& loader = ResLoader();
  // The keys hold no surrounding spaces, because that is how the loader is asked. The third key
  // starts with a tab, which is not stripped.
  loader.answers = {{"会计期间", "Accounting Periods"}, {"空", ""}, {"\t开始时间", "\tStart Date"}};
  struct Case {
    const char* text;
    const char* expected;
    const char* lookup;  // nullptr: no lookup at all
  };
  (void)GetResString("会计期间");  // creates and configures the loader
  // The blanks are counted, removed for the lookup and put back. For "  空 " that is 2 + an empty
  // answer + 1, hence three blanks.
  const Case cases[] = {
      {"会计期间", "Accounting Periods", "LoadString(会计期间)"},
      {" 会计期间  ", " Accounting Periods  ", "LoadString(会计期间)"},
      {"空", "", "LoadString(空)"},                              // an empty answer is used as it comes
      {"  空 ", "   ", "LoadString(空)"},                        // ... and keeps the blanks
      {"\t开始时间", "\tStart Date", "LoadString(\t开始时间)"},  // a tab belongs to the key
      {"开始时间\t ", "开始时间\t ", "LoadString(开始时间\t)"},  // absent: exactly as passed
      {" 不存在 ", " 不存在 ", "LoadString(不存在)"},
      {"", "", nullptr},
      {"    ", "    ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.text + "]");
    log.clear();
    EXPECT_EQ(GetResString(c.text), c.expected);
    if (c.lookup) {
      // The directory and base name are missing here because the call before the table already set
      // them; just the language is sent again for each lookup.
      EXPECT_THAT(log, ElementsAre("LanguageID=en", c.lookup));
    } else {
      // A text of nothing but spaces has no key, so the loader is not even told the language.
      EXPECT_THAT(log, IsEmpty());
    }
  }
  EXPECT_EQ(created[contracts::kProgIdResLoader], 1);
}

TEST_F(TranslateTest, LoaderIsConfiguredOnceAndToldTheLanguageEveryTime) {
  HostLanguage("cht");
  FakeResLoader& loader = ResLoader();
  loader.answers = {{"会计期间", "會計期間"}};

  EXPECT_EQ(GetResString("会计期间"), "會計期間");
  EXPECT_EQ(GetResString("会计期间"), "會計期間");
  EXPECT_EQ(TranslateText("会计期间", 0, "en"), "會計期間");
  // The two settings come once, before the first language. The third lookup carries the "en" it
  // was given, although the host said "cht".
  EXPECT_THAT(log, ElementsAre("ResDirectory=", "ResFileBaseName=VexaBase", "LanguageID=cht", "LoadString(会计期间)",
                               "LanguageID=cht", "LoadString(会计期间)", "LanguageID=en", "LoadString(会计期间)"));
  EXPECT_EQ(created[contracts::kProgIdResLoader], 1);
  EXPECT_EQ(created[contracts::kProgIdLangInfo], 1);
}

TEST_F(TranslateTest, GivenLanguageIdOverridesHostLanguage) {
  HostLanguage("en");
  FakeResLoader& loader = ResLoader();
  loader.answers = {{"会计期间", "translated"}};

  // A given "chs" skips the lookup just as a Simplified Chinese host does, even though this host
  // says "en".
  EXPECT_EQ(TranslateText("会计期间", 0, "chs"), "会计期间");
  EXPECT_EQ(created[contracts::kProgIdLangInfo], 0);  // a given ID never consults the host
  EXPECT_EQ(created[contracts::kProgIdResLoader], 0);

  ResetForTests();
  // Now the host would suppress any lookup, so the answers below can only be due to the given ID.
  HostLanguage("chs");
  EXPECT_EQ(TranslateText("会计期间", 0, "en"), "translated");
  EXPECT_EQ(TranslateText("会计期间", 1, "cht"), "translated");
  EXPECT_EQ(created[contracts::kProgIdLangInfo], 0);
  // The second argument picks the loader's member: 0 leads to LoadString and 1 to LoadString2.
  EXPECT_THAT(log, ElementsAre("ResDirectory=", "ResFileBaseName=VexaBase", "LanguageID=en", "LoadString(会计期间)",
                               "LanguageID=cht", "LoadString2(会计期间)"));
}

TEST_F(TranslateTest, AnyLoaderFailureGivesTheTextAsPassed) {
  HostLanguage("en");
  FakeResLoader& loader = ResLoader();
  // The Null entry is found without an error and fails later, when it has to become text.
  loader.answers = {{"会计期间", "Accounting Periods"}, {"空值", platform::Variant::Null()}};

  EXPECT_EQ(GetResString(" 空值 "), " 空值 ");                  // an answer without a text form
  EXPECT_EQ(TranslateText(" 会计期间 ", 7, ""), " 会计期间 ");  // no lookup for other modes

  loader.onLookup = [] { throw std::runtime_error("not an Error"); };
  EXPECT_EQ(GetResString(" 会计期间 "), " 会计期间 ");
  // Not derived from std::exception, so a handler for that type alone would not stop it.
  loader.onLookup = [] { throw 42; };
  EXPECT_EQ(GetResString(" 会计期间 "), " 会计期间 ");
  // Has to be removed, or the successful lookup at the end would throw as well.
  loader.onLookup = nullptr;

  // Here the failure comes before the lookup, while the loader is being told the language.
  loader.failSetLanguage = true;
  EXPECT_EQ(GetResString(" 会计期间 "), " 会计期间 ");
  loader.failSetLanguage = false;
  EXPECT_EQ(GetResString(" 会计期间 "), " Accounting Periods ");
  EXPECT_EQ(created[contracts::kProgIdResLoader], 1);  // a failure after creation keeps the loader
}

TEST_F(TranslateTest, FailedLoaderCreationIsRetriedOnTheNextCall) {
  HostLanguage("en");
  FakeResLoader& loader = ResLoader(/*failures=*/2);
  loader.answers = {{"会计期间", "Accounting Periods"}};

  // Failure 1 is this call and failure 2 the direct GetResLoader call. The third attempt succeeds
  // and the fourth call reuses that loader, giving a count of 3.
  EXPECT_EQ(GetResString("会计期间"), "会计期间");
  EXPECT_EQ(GetResLoader(""), nullptr);
  EXPECT_EQ(GetResString("会计期间"), "Accounting Periods");
  EXPECT_EQ(GetResString("会计期间"), "Accounting Periods");
  EXPECT_EQ(created[contracts::kProgIdResLoader], 3);
}

TEST_F(TranslateTest, MissingLoaderGivesTheTextAsPassed) {
  HostLanguage("en");
  // Nothing is registered under the loader's ProgID at all, unlike the test above, where a factory
  // exists but throws.
  EXPECT_EQ(GetResString(" 会计期间 "), " 会计期间 ");
  EXPECT_EQ(GetResLoader("en"), nullptr);
}

// The caller is handling an error and asks for a text: its error comes out as
// it went in, whatever the translation did.
TEST_F(TranslateTest, CallersPendingErrorIsLeftAsItWas) {
  // Installed once for all cases: ResetForTests clears what mdlLanguage remembers, but not the
  // registrations.
  FakeResLoader& loader = ResLoader();
  loader.answers = {{"会计期间", "Accounting Periods"}};
  struct Case {
    const char* name;
    const char* host;
    const char* text;
  };
  const Case cases[] = {
      {"lookup succeeds", "en", "会计期间"},
      {"lookup fails", "en", "不存在"},
      {"blank text, no lookup", "en", "  "},
      {"Simplified Chinese, skipped", "chs", "会计期间"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetForTests();
    HostLanguage(c.host);
    try {
      throw platform::Error(platform::kErrTableMissing, "对象名 't_PeriodDate' 无效。", "frmFiscal::RefreshPeriodDate");
    } catch (const platform::Error& e) {
      // Two exception_ptr values are equal only if they refer to the same exception object, so
      // this check would notice even a replacement with identical contents.
      const std::exception_ptr before = std::current_exception();
      (void)GetResString(c.text);
      (void)TranslateText(c.text, 1, "");
      // Matters most for the "不存在" case, where the loader throws and the error is handled inside
      // the translation while the caller's own is still pending.
      EXPECT_EQ(std::current_exception(), before);
      EXPECT_EQ(e.Number(), platform::kErrTableMissing);
      EXPECT_EQ(e.Description(), "对象名 't_PeriodDate' 无效。");
      EXPECT_EQ(e.Source(), "frmFiscal::RefreshPeriodDate");
    }
    (void)GetResString(c.text);
    // Outside the handler, an error raised and swallowed during the lookup must not remain
    // current.
    EXPECT_EQ(std::current_exception(), nullptr);  // nothing pending when nothing was
  }
}

TEST_F(TranslateTest, FormatResStringTranslatesTemplateThenFormatsACopy) {
  HostLanguage("en");
  FakeResLoader& loader = ResLoader();
  loader.answers = {{"启用会计年度不能大于%1", "The start fiscal year cannot be later than %1."}};
  MsgFormatter();

  // Const on purpose of the check: the formatter takes its values by non-const reference, so
  // FormatResString has to hand it a copy.
  const std::vector<platform::Variant> values = {platform::Variant(int32_t{2010})};
  EXPECT_EQ(FormatResString("启用会计年度不能大于%1", values),
            "formatted:The start fiscal year cannot be later than %1.");
  // Without a translation the template is used as passed and still formatted with all three
  // values.
  EXPECT_EQ(FormatResString("未翻译%1%2%3", {platform::Variant("a"), platform::Variant(1.5), platform::Variant("c")}),
            "formatted:未翻译%1%2%3");
  // The translation comes first and its result is what the formatter receives; the second call
  // needs only the language and the lookup again.
  EXPECT_THAT(log, ElementsAre("ResDirectory=", "ResFileBaseName=VexaBase", "LanguageID=en",
                               "LoadString(启用会计年度不能大于%1)",
                               "FormatMsg(The start fiscal year cannot be later than %1.|2010)", "LanguageID=en",
                               "LoadString(未翻译%1%2%3)", "FormatMsg(未翻译%1%2%3|a|1.5|c)"));
  // Two calls but one creation: the formatter is kept like the loader.
  EXPECT_EQ(created[contracts::kProgIdMsgFormatter], 1);
}

TEST_F(TranslateTest, FormatResStringPassesFormatterFailuresOn) {
  // With Simplified Chinese no loader is involved, so the error can only come from the missing
  // formatter.
  HostLanguage("chs");
  CountMissing(contracts::kProgIdMsgFormatter);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      FormatResString("启用会计年度不能大于%1", {platform::Variant("2010")});
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), platform::kErrCannotCreate);
    }
  }
  // One creation attempt for each of the two calls.
  EXPECT_EQ(created[contracts::kProgIdMsgFormatter], 2);  // not remembered as missing
}

}  // namespace
}  // namespace ostrel::localisation::testing
