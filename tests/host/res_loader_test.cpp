/*
 * Checks how a ResLoader turns a key into the text of a .po catalog, and what it reports when it
 * cannot. Most tests write a small catalog into a temporary folder, point a loader at it through
 * MakeLoader and compare the text or the error number of a lookup; an empty directory leads to the
 * shipped catalogs instead. Loaders share what was already read, so rewriting a file after a
 * successful lookup does not change the answers. The environment test alters a variable of the
 * whole process and restores it before its last check.
 */
#include "host/res_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/error.h"
#include "support/error_number.h"
#include "support/temp_files.h"

namespace ostrel::host {
namespace {

namespace fs = std::filesystem;

// A resources folder of its own for one test, removed afterwards.
class TempResources {
 public:
  // The catalog lands at language/base.po below the root, the layout the loader searches. A second
  // call for the same language and base replaces the file, because ofstream truncates on opening.
  // The stream is a temporary that closes at the end of its statement, so the text is written out
  // before the path is returned.
  std::string Write(const std::string& language, const std::string& body, const std::string& base = "VexaBase") {
    fs::create_directories(m_root.Path() / language);
    fs::path path = m_root.Path() / language / (base + ".po");
    std::ofstream(path) << body;
    return path.string();
  }
  std::string Root() const { return m_root.Path().string(); }

 private:
  testing::TempFolder m_root{"ostrel-res"};
};

constexpr const char* kHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: en\\n\"\n\n";

// One msgid stands here both without a context and under context 2, so the two kinds of lookup
// must give different texts. The last three entries are fuzzy, empty and obsolete, and each must
// count as missing.
std::string Sample() {
  return std::string(kHeader) +
         "msgid \"会计期间\"\nmsgstr \"Accounting Periods\"\n\n"
         "msgctxt \"2\"\nmsgid \"会计期间\"\nmsgstr \"Periods\"\n\n"
         "msgid \"\\t制表\"\nmsgstr \"\\tTab\"\n\n"
         "#, fuzzy\nmsgid \"开始时间\"\nmsgstr \"Start\"\n\n"
         "msgid \"会计年度\"\nmsgstr \"\"\n\n"
         "#~ msgid \"旧文本\"\n#~ msgstr \"Old text\"\n";
}

// The failing cases call this outside ErrorNumberOf, so a bad directory or language has to surface
// at the lookup and not in a setter.
ResLoader MakeLoader(const std::string& directory, const std::string& language) {
  ResLoader loader;
  loader.SetResDirectory(directory);
  loader.SetResFileBaseName("VexaBase");
  loader.SetLanguageID(language);
  return loader;
}

using ::ostrel::testing::ErrorNumberOf;

TEST(ResLoaderTest, ShippedCatalogsAnswerInTheirLanguage) {
  struct Case {
    const char* language;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "确认(&O)", "&OK"},
      {"en", "关闭(&C)", "&Close"},
      {"en", "Quorin提示", "Quorin"},  // the suite's name, not a word for "prompt"
      {"en", "会计期间", "Accounting Periods"},
      {"en", "period column\x04会计期间", "Period"},  // one msgid, told apart by its context
      {"en", "year tree\x04会计期间", "Accounting Periods"},
      {"cht", "period column\x04会计期间", "會計期間"},
      {"en", "是否保存修改？", "Save changes?"},
      {"cht", "确认(&O)", "確認(&O)"},
      {"cht", "关闭(&C)", "關閉(&C)"},
      {"cht", "会计期间", "會計期間"},
      {"cht", "该账套不是最新版本的账套，请升级后再设置会计期间!", "該帳套不是最新版本的帳套，請升級後再設定會計期間!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.key);
    ResLoader loader = MakeLoader("", c.language);  // "" is the resources folder found
    EXPECT_EQ(loader.LoadString(c.key).ToText(), c.expected);
  }
}

TEST(ResLoaderTest, LooksUpExactKeysAndContexts) {
  TempResources res;
  res.Write("en", Sample());
  ResLoader loader = MakeLoader(res.Root(), "en");

  EXPECT_EQ(loader.LoadString("会计期间").ToText(), "Accounting Periods");
  EXPECT_EQ(loader.LoadString2("会计期间").ToText(), "Periods");
  EXPECT_EQ(loader.LoadString("\t制表").ToText(), "\tTab");
}

TEST(ResLoaderTest, UntranslatedOrUnusableFailsWithResourceMissing) {
  TempResources res;
  res.Write("en", Sample());
  struct Case {
    const char* name;
    // Owned text, because several rows build it from the temporary that Root() returns; a pointer
    // into that would dangle once the table is built.
    std::string directory;
    const char* language;
    const char* key;
    bool second;  // LoadString2
  };
  // The language en/../en would lead back to the real catalog if it were simply joined to the
  // folder, so its failure shows that the name itself is refused.
  const Case cases[] = {
      {"key absent", res.Root(), "en", "不存在", false},
      {"key with a blank differs", res.Root(), "en", "会计期间 ", false},
      {"tab is part of the key", res.Root(), "en", "制表", false},
      {"fuzzy translation", res.Root(), "en", "开始时间", false},
      {"empty translation", res.Root(), "en", "会计年度", false},
      {"obsolete entry", res.Root(), "en", "旧文本", false},
      {"no context-2 entry", res.Root(), "en", "\t制表", true},
      {"language without catalog", res.Root(), "cht", "会计期间", false},
      {"Simplified Chinese has no catalog", "", "chs", "会计期间", false},
      {"no language", res.Root(), "", "会计期间", false},
      {"language climbing out of the folder", res.Root() + "/en", "..", "会计期间", false},
      {"language with a slash", res.Root(), "en/../en", "会计期间", false},
      {"missing folder", res.Root() + "/nowhere", "en", "会计期间", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResLoader loader = MakeLoader(c.directory, c.language);
    EXPECT_EQ(ErrorNumberOf([&] { c.second ? loader.LoadString2(c.key) : loader.LoadString(c.key); }),
              platform::kErrResourceMissing);
  }
}

TEST(ResLoaderTest, MalformedCatalogNamesFileAndLineWithoutEndingTheProcess) {
  TempResources res;
  const std::string path = res.Write("en", std::string(kHeader) +  // header: lines 1 to 5
                                               "msgid \"会计期间\"\nmsgstr \"Accounting Periods\"\n\n"
                                               "msgid \"开始时间\" bogus\n"  // line 9: unknown keyword
                                               "msgstr \"Start Date\"\n");
  ResLoader loader = MakeLoader(res.Root(), "en");
  std::string description;
  EXPECT_EQ(ErrorNumberOf([&] { loader.LoadString("会计期间"); }, &description), platform::kErrResourceMissing);
  EXPECT_NE(description.find(path + ":9"), std::string::npos) << description;

  // A catalog the library gives up on entirely is reported the same way.
  const std::string garbage = res.Write("cht", "msgid msgid msgstr \"\n\n\"");
  loader.SetLanguageID("cht");
  EXPECT_EQ(ErrorNumberOf([&] { loader.LoadString("会计期间"); }, &description), platform::kErrResourceMissing);
  EXPECT_NE(description.find(garbage + ":"), std::string::npos) << description;
}

TEST(ResLoaderTest, CatalogIsReadOncePerPathAndShared) {
  TempResources res;
  const std::string path = res.Write("en", Sample());
  ResLoader first = MakeLoader(res.Root(), "en");
  EXPECT_EQ(first.LoadString("会计期间").ToText(), "Accounting Periods");

  // The file changes on disk; every loader keeps answering from memory.
  res.Write("en", std::string(kHeader) + "msgid \"会计期间\"\nmsgstr \"Changed\"\n");
  EXPECT_EQ(first.LoadString("会计期间").ToText(), "Accounting Periods");
  // A new loader on the same path gets the old text too, so the memory belongs to the path and not
  // to one loader.
  ResLoader second = MakeLoader(res.Root(), "en");
  EXPECT_EQ(second.LoadString("会计期间").ToText(), "Accounting Periods");
}

TEST(ResLoaderTest, FailedReadIsNotRemembered) {
  TempResources res;
  ResLoader loader = MakeLoader(res.Root(), "en");
  EXPECT_EQ(ErrorNumberOf([&] { loader.LoadString("会计期间"); }), platform::kErrResourceMissing);
  res.Write("en", Sample());
  EXPECT_EQ(loader.LoadString("会计期间").ToText(), "Accounting Periods");
}

TEST(ResLoaderTest, EmptyDirectoryFollowsEnvironmentThenBuildTree) {
  const char* configured = std::getenv("OSTREL_RESOURCE_DIR");
  ASSERT_NE(configured, nullptr) << "the test runner sets OSTREL_RESOURCE_DIR";
  // Copied, because setenv and unsetenv may invalidate the pointer that getenv returned.
  const std::string saved = configured;

  TempResources res;
  ::setenv("OSTREL_RESOURCE_DIR", res.Root().c_str(), 1);
  EXPECT_EQ(FindResourceDirectory(), res.Root());

  // Nothing is installed beside the build tree's binaries, so without the
  // variable the build tree's own folder is used; the runner names that same one.
  ::unsetenv("OSTREL_RESOURCE_DIR");
  const std::string found = FindResourceDirectory();
  ::setenv("OSTREL_RESOURCE_DIR", saved.c_str(), 1);
  // Asks whether both paths lead to the same folder, so a different spelling of it still passes.
  EXPECT_TRUE(fs::equivalent(found, saved)) << found;
}

}  // namespace
}  // namespace ostrel::host
