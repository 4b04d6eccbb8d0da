// mdlLanguage over the real language components and the shipped catalogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "contracts/save_scope.h"
#include "host/lang_info.h"
#include "host/language_components.h"
#include "host/period_layout.h"
#include "host/po_catalog.h"
#include "localisation/mdl_language.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/variant.h"
#include "source_texts.h"
#include "support/scoped_env.h"
#include "support/temp_files.h"

namespace ostrel::localisation::testing {
namespace {

// Runs mdlLanguage against the components that RegisterLanguageComponents installs. The override
// member is constructed before SetUp, so that registration lands inside it and does not outlast
// the test.
class RealComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::RegisterLanguageComponents();
    ResetForTests();
  }
  void TearDown() override {
    // The host language is set through a free function and is not tied to the fixture, so it has
    // to be put back here or the next test would inherit it.
    host::SetHostLanguage("");
    ResetForTests();
  }
  // Both steps are needed: mdlLanguage remembers the first language it is told, so setting a new
  // one without the reset would have no effect.
  void Host(const std::string& language) {
    host::SetHostLanguage(language);
    ResetForTests();
  }
  platform::ScopedRegistryOverride m_registry;  // restores the registry afterwards
};

// A form that shows every caption the dialog's sources give.
class CaptionForm : public platform::Form {
 public:
  // Accepts any range of strings. Labels are made in the order of the range, which lets a test
  // walk captions and m_labels side by side.
  template <class Texts>
  CaptionForm(const std::string& caption, const Texts& captions) : Form("frmFiscal") {
    SetCaption(caption);
    for (const auto& text : captions) {
      // The form is given a reference to the label, so each label has its own allocation and keeps
      // its address while the vector grows.
      m_labels.push_back(std::make_unique<platform::Label>("Label"));
      m_labels.back()->SetCaption(text);
      AddControl(*m_labels.back());
    }
  }
  std::vector<std::unique_ptr<platform::Label>> m_labels;
};

TEST_F(RealComponentsTest, EveryTextComesOutTranslatedInEnglishAndTraditionalChinese) {
  const std::string root = SourceRoot();
  SourceTexts texts = CollectSourceTexts(root);
  // Added by hand so that these are checked whether or not the scan of the sources finds them;
  // being sets, the collections ignore duplicates.
  texts.messages.insert({"Quorin提示", "会计期间", "以下模块不允许修改会计期间：%1"});
  texts.captions.insert({"确认(&O)", "关闭(&C)"});

  for (const char* language : {"en", "cht"}) {
    SCOPED_TRACE(language);
    Host(language);
    // The expected texts are read straight from the catalog file, so the comparison does not rest
    // on the lookup path under test.
    auto catalog = host::PoCatalog::Load(root + "/resources/" + language + "/VexaBase.po");
    for (const auto& text : texts.messages) {
      SCOPED_TRACE(text);
      auto expected = catalog->Find("", text);
      // Has to be an ASSERT, because the next lines dereference the result.
      ASSERT_TRUE(expected);
      EXPECT_EQ(GetResString(text), *expected);
      // The lookup ignores the surrounding blanks and puts them back: two in front and one behind.
      EXPECT_EQ(GetResString("  " + text + " "), "  " + *expected + " ");
    }

    CaptionForm form("会计期间", texts.captions);
    std::shared_ptr<platform::Component> nothing;
    LoadFormResources(form, nothing);
    EXPECT_EQ(form.Caption(), *catalog->Find("", "会计期间"));
    // The set is iterated in the same order as in the CaptionForm constructor, so each label meets
    // the caption it was made from.
    auto label = form.m_labels.begin();
    for (const auto& caption : texts.captions) {
      EXPECT_EQ((*label++)->Caption(), *catalog->Find("", caption)) << caption;
    }
    // The font depends on the language too. front() is valid because two captions were inserted
    // above.
    EXPECT_EQ(form.m_labels.front()->Font().name, std::string(language) == "en" ? "DejaVu Sans" : "Noto Sans CJK TC");
  }
}

TEST_F(RealComponentsTest, FormatResStringFillsTheTranslatedTemplate) {
  Host("en");
  EXPECT_EQ(FormatResString("启用会计年度不能大于%1", {platform::Variant("2010")}),
            "The start fiscal year cannot be later than 2010.");
  Host("cht");
  // Placeholders are filled by number from values of mixed type: the integer 2009 goes to %1 and
  // the two date texts go to %2 and %3.
  EXPECT_EQ(FormatResString(
                "%1年第一期开始时间(%2)不能早于前一年最后一期(%3)！",
                {platform::Variant(int32_t{2009}), platform::Variant("2009-01-01"), platform::Variant("2008-12-31")}),
            "2009年第一期開始時間(2009-01-01)不能早於前一年最後一期(2008-12-31)！");

  // Fewer values than placeholders: the formatter's error reaches the caller.
  try {
    // With a single value %1 can be filled, but %2 and %3 have nothing to take, which is reported
    // as a subscript error.
    FormatResString("%1年第一期开始时间(%2)不能早于前一年最后一期(%3)！", {platform::Variant("2009")});
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::kErrSubscript);
  }
}

TEST_F(RealComponentsTest, SimplifiedChineseCreatesNoResourceLoaderAndChangesNothing) {
  int resLoaders = 0;
  auto& registry = platform::ComponentRegistry::Instance();
  // The real factory has to be fetched before the counting one is registered under the same
  // ProgID. Fetched afterwards, it would be the counting factory itself.
  const auto table = registry.Snapshot();
  const auto realFactory = table.at(contracts::kProgIdResLoader);
  registry.Register(contracts::kProgIdResLoader, [&resLoaders, realFactory] {
    ++resLoaders;
    return realFactory();
  });
  // Resets mdlLanguage after the registration, so any loader it wanted from here on would have to
  // come through the counter.
  Host("chs");

  const SourceTexts texts = CollectSourceTexts(SourceRoot());
  for (const auto& text : texts.messages) {
    EXPECT_EQ(GetResString(text), text);
  }
  EXPECT_EQ(GetResString(" 会计期间 "), " 会计期间 ");
  // The template stays as it is, but formatting still takes place: %1 becomes 2010.
  EXPECT_EQ(FormatResString("启用会计年度不能大于%1", {platform::Variant("2010")}), "启用会计年度不能大于2010");

  CaptionForm form("会计期间", std::vector<std::string>{"启用会计年度：", "确认(&O)", "关闭(&C)"});
  std::shared_ptr<platform::Component> nothing;
  LoadFormResources(form, nothing);
  EXPECT_EQ(form.Caption(), "会计期间");
  EXPECT_EQ(form.m_labels[0]->Caption(), "启用会计年度：");
  EXPECT_EQ(form.m_labels[1]->Caption(), "确认(&O)");
  EXPECT_EQ(form.Font().name, "Noto Sans CJK SC");  // fonts are set in every language

  // Covers everything above: plain texts, a formatted text and a form load, none of which created
  // the loader.
  EXPECT_EQ(resLoaders, 0);
}

// The descriptions the component composes at run time reach the person in
// their language; an engine's own text follows untranslated, and every lock
// wait that ran out reads as the one busy message.
TEST_F(RealComponentsTest, RuntimeDescriptionsAreTranslated) {
  const auto raised = [](const std::function<void()>& fail) {
    try {
      fail();
    } catch (const platform::Error& error) {
      return error;
    }
    return platform::Error(0, "nothing failed");
  };
  platform::TreeView tree("tvwPeriod");
  const platform::Error notANumber = raised([] { platform::ToDouble("abc"); });
  const platform::Error null = raised([] { platform::Variant::Null().ToText(); });
  // The tree has no nodes, so index 2 is out of range and appears in the description.
  const platform::Error subscript = raised([&] { tree.Nodes().Item(2); });
  const platform::Error component = raised([] { platform::ComponentRegistry::Instance().Create("No.Such"); });
  const platform::Error engine = raised([] { contracts::OpenConnection("Provider=SQLite;Data Source=/no/such.db"); });
  const platform::Error updater = raised([] {
    // The second period starts on 1 February, before the first one on 1 March, which the layout
    // refuses.
    host::LayOutYear(2009, {platform::Date::FromYmd(2009, 3, 1), platform::Date::FromYmd(2009, 2, 1)});
  });
  // Built by hand instead of being provoked. Its own text, "database is locked", appears in none
  // of the expected results: the error number selects the busy message.
  const platform::Error busy(contracts::kErrLockTimeout, "database is locked");
  struct Case {
    // A reference is enough, since the errors are locals that outlive the table.
    const platform::Error& error;
    const char* en;
    const char* cht;
  };
  const Case cases[] = {
      {notANumber, "Type mismatch: \"abc\" is not a number", "類型不符：\"abc\" 不是數字"},
      {null, "Invalid use of Null", "無效使用 Null"},
      {subscript, "Subscript out of range: 2", "下標越界：2"},
      {component, "Cannot create the component \"No.Such\"", "無法建立元件 \"No.Such\""},
      {engine, "Cannot open the account set file /no/such.db (unable to open database file)",
       "無法開啟帳套檔案 /no/such.db（unable to open database file）"},
      {updater, "Fiscal year 2009: period 2 starts (2009-02-01) no later than period 1",
       "會計年度 2009 第2期開始日期(2009-02-01)不晚於第1期"},
      {busy, "This account set is being saved by another user. Please try again later.",
       "該帳套正由其他使用者儲存，請稍後再試。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.Description());
    // Each error was raised once, before this loop, and is then described in three languages. The
    // translation therefore happens in DescribeError and not at the point where the error is
    // raised.
    Host("en");
    EXPECT_EQ(DescribeError(c.error), c.en);
    Host("cht");
    EXPECT_EQ(DescribeError(c.error), c.cht);
    Host("chs");
    // Simplified Chinese is the language the descriptions are composed in, so they come back
    // unchanged, except that the lock timeout still turns into kBusyText.
    EXPECT_EQ(DescribeError(c.error),
              c.error.Number() == contracts::kErrLockTimeout ? kBusyText : c.error.Description());
  }
}

// One msgid, "会计期间", is the window caption, the year tree's root and the
// header of the period-number column; the column means "Period".
TEST_F(RealComponentsTest, TheContextDecidesTheTranslation) {
  Host("en");
  EXPECT_EQ(GetResStringInContext("period column", "会计期间"), "Period");
  EXPECT_EQ(GetResStringInContext("year tree", "会计期间"), "Accounting Periods");
  EXPECT_EQ(GetResStringInContext("no such context", "会计期间"), "Accounting Periods");  // the plain entry
  // Neither the context nor the plain entries know this text, so it comes back as passed.
  EXPECT_EQ(GetResStringInContext("period column", "没有译文的文本"), "没有译文的文本");
  CaptionForm form("会计期间", std::vector<std::string>{"会计期间"});
  std::shared_ptr<platform::Component> nothing;
  LoadFormResources(form, nothing);
  // Captions loaded through a form get the plain entry, not the "Period" of the column.
  EXPECT_EQ(form.Caption(), "Accounting Periods");
  Host("chs");
  // In Simplified Chinese the context makes no difference and the text itself is returned.
  EXPECT_EQ(GetResStringInContext("period column", "会计期间"), "会计期间");
}

TEST_F(RealComponentsTest, MalformedCatalogLeavesTextsAsPassed) {
  // A resources folder whose English catalog is broken.
  const ostrel::testing::TempFolder temp("ostrel-malformed");
  const std::string folder = temp.Path().string();
  std::filesystem::create_directories(folder + "/en");
  // The stray word after the closing quote is on the second line of the file, which is why the
  // message is expected to name ":2".
  std::ofstream(folder + "/en/VexaBase.po") << "msgid \"会计期间\"\nmsgstr \"Accounting Periods\" oops\n";
  // Has to be in place before the first lookup, which is when the broken catalog is met.
  const ostrel::testing::ScopedEnv resources("OSTREL_RESOURCE_DIR", folder);
  Host("en");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GetResString(" 会计期间 "), " 会计期间 ");
  // A second, different text is looked up so that the count below can show that the complaint is
  // not repeated for each lookup.
  EXPECT_EQ(GetResString("是否保存修改？"), "是否保存修改？");
  const std::string told = ::testing::internal::GetCapturedStderr();
  // Said once, naming the file and the line of the problem.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find(folder + "/en/VexaBase.po:2"), std::string::npos) << told;
  EXPECT_NE(told.find("Simplified Chinese"), std::string::npos) << told;
  CaptionForm form("会计期间", std::vector<std::string>{"确认(&O)"});
  std::shared_ptr<platform::Component> nothing;
  LoadFormResources(form, nothing);
  // The caption stays as passed, yet the font below is the English one: setting the font does not
  // depend on a readable catalog.
  EXPECT_EQ(form.m_labels[0]->Caption(), "确认(&O)");
  EXPECT_EQ(form.Font().name, "DejaVu Sans");
}

}  // namespace
}  // namespace ostrel::localisation::testing
