// Every text the component shows must be in both catalogs. The texts come
// from the sources themselves, so a new message or caption without a
// translation fails here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/po_catalog.h"
#include "source_texts.h"

namespace ostrel::localisation::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SourceTextsTest, ScannerFindsLiteralCallsOnly) {
  const std::string source = R"src(
    ui.MessageBox(GetResString("是否保存修改？"), GetResString( " Quorin提示  "), MsgButtons::YesNo);
    return FormatResString("启用会计年度不能大于%1", values);
    GetResString(u8"带\"引号\"的文本");
    GetResString("\t制表");
    GetResString(variable);            // not a literal: nothing to check here
    GetResString("");                  // empty: never looked up
    MyGetResString("其他函数");        // another function
    Label7.SetCaption("启用会计年度：");
    SetCaption(
        "会计期间");
  )src";
  EXPECT_EQ(TranslatedLiterals(source), (std::set<std::string>{"是否保存修改？", "Quorin提示", "启用会计年度不能大于%1",
                                                               "带\"引号\"的文本", "\t制表"}));
  EXPECT_THAT(CaptionLiterals(source), ElementsAre("会计期间", "启用会计年度："));
}

TEST(SourceTextsTest, ScannerFindsRuntimeTexts) {
  const std::string source = R"src(
    throw Error(kErrTypeMismatch, "无效使用 Null");
    throw platform::Error(platform::kErrDatabase, "ICBal.FCheck 重建失败", "frmFiscal");
    throw Error(kErrInvalidCall, "a transaction is already open", kSource);   // an engine's own
    throw Error(kErrOverflow, ErrorText("溢出：%1", {NumberToText(value)}));
    throw Error(kErrSubscript, "下标越界：" + std::to_string(index));
    TranslateText("打开账套", 0, languageId);
    GetResStringInContext("period column", "会计期间");
  )src";
  EXPECT_EQ(RaisedLiterals(source), (std::set<std::string>{"无效使用 Null", "ICBal.FCheck 重建失败"}));
  EXPECT_EQ(TranslatedLiterals(source), (std::set<std::string>{"溢出：%1", "打开账套"}));
  EXPECT_THAT(ContextLiterals(source), ElementsAre(std::pair<std::string, std::string>("period column", "会计期间")));
  EXPECT_THAT(ConcatenatedLiterals(source), ElementsAre("下标越界："));
}

// A Chinese text joined to values with '+' reaches the person untranslated
// under English; it must be an ErrorText template instead.
TEST(CatalogCoverageTest, NoDescriptionIsBuiltByJoiningTexts) {
  const SourceTexts texts = CollectSourceTexts(SourceRoot());
  EXPECT_THAT(texts.concatenated, IsEmpty());
}

TEST(CatalogCoverageTest, BothCatalogsTranslateEveryTextOfTheSources) {
  const std::string root = SourceRoot();
  const SourceTexts texts = CollectSourceTexts(root);
  ASSERT_GT(texts.filesRead, 0) << "no sources under " << root;

  // Texts that reach GetResString through a variable, which no scan can see.
  std::set<std::string> expected = texts.messages;
  expected.insert(texts.captions.begin(), texts.captions.end());
  expected.insert("以下模块不允许修改会计期间：%1");
  // What DescribeError adds around every composed description.
  expected.insert("%1（%2）");
  RecordProperty("texts", static_cast<int>(expected.size()));

  for (const char* language : {"en", "cht"}) {
    SCOPED_TRACE(language);
    const std::string path = (std::filesystem::path(root) / "resources" / language / "VexaBase.po").string();
    auto catalog = host::PoCatalog::Load(path);
    std::set<std::string> missing;
    for (const auto& text : expected) {
      if (!catalog->Find("", text)) missing.insert(text);
    }
    for (const auto& [context, text] : texts.inContext) {
      if (!catalog->Find(context, text)) missing.insert(context + " | " + text);
    }
    EXPECT_THAT(missing, IsEmpty()) << "untranslated in " << path;
  }
}

}  // namespace
}  // namespace ostrel::localisation::testing
