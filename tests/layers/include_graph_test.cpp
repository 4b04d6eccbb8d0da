// The folders of src/ include one another only along the arrows the build's
// target declarations draw, every file of src/ is in a declaration, and the
// checks that say so find each kind of wrong include, of unlisted file and of
// declarations that describe no layering.
#include "include_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "target_declarations.h"

namespace ostrel::layers {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path kSourceDir = OSTREL_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Folders of declarations.notBuilt, named below tree.
std::set<std::string> LeftOutBelow(const Declarations& declarations, const std::string& tree) {
  std::set<std::string> leftOut;
  for (const auto& folder : declarations.notBuilt) {
    if (folder.starts_with(tree + "/")) leftOut.insert(folder.substr(tree.size() + 1));
  }
  return leftOut;
}

TEST(IncludeGraph, TheSourceTreeKeepsItsLayers) {
  const Declarations declarations = ParseDeclarations(ReadFile(OSTREL_TARGETS_FILE));
  ASSERT_EQ(declarations.errors, Lines{});
  const DerivedTable derived = DeriveLayerTable(declarations, "src");
  ASSERT_EQ(derived.errors, Lines{});
  ASSERT_TRUE(derived.table.contains("platform"));
  const fs::path src = kSourceDir / "src";
  EXPECT_EQ(CheckIncludeGraph(src, derived.table, LeftOutBelow(declarations, "src")), Lines{});
  EXPECT_EQ(FindUndeclaredFiles(src, declarations, "src"), Lines{});
  EXPECT_EQ(FindSharedHeaderNames(src), Lines{});
}

// The targets of tests/layers/fixture, as the build would write them.
constexpr const char* kFixtureDeclarations =
    "target base STATIC\n"
    "folder fixture/base\n"
    "hdrs fixture/base/base.h\n"
    "srcs fixture/base/upward.cpp\n"
    "target mid STATIC\n"
    "folder fixture/mid\n"
    "deps base\n"
    "hdrs fixture/mid/detail.h fixture/mid/mid.h\n"
    "target top EXECUTABLE\n"
    "folder fixture/top\n"
    "private_deps mid Qt6::Widgets\n"
    "hdrs fixture/top/detail.h fixture/top/top.h\n"
    "srcs fixture/top/top.cpp\n"
    "target inner INTERFACE\n"
    "folder fixture/deep/inner\n"
    "header_deps base\n"
    "hdrs fixture/deep/inner/inner.h fixture/deep/inner/inner_detail.h\n"
    "target gone INTERFACE\n"
    "folder fixture/gone\n"
    "deps base\n";

// tests/layers/fixture holds one include of each kind, allowed and not.
TEST(IncludeGraph, FindsEveryIncludeTheDeclarationsDoNotAllow) {
  const DerivedTable derived = DeriveLayerTable(ParseDeclarations(kFixtureDeclarations), "fixture");
  ASSERT_EQ(derived.errors, Lines{});
  const Lines expected = {
      "folder gone in the table does not exist",
      // An include resolved beside the file lands in another folder.
      "base/upward.cpp:1 includes \"../mid/mid.h\" of folder mid; base may include nothing",
      // Upwards.
      "base/upward.cpp:3 includes \"top/top.h\" of folder top; base may include nothing",
      // A folder two levels deep is a folder of its own.
      "deep/inner/inner.h:5 includes \"mid/mid.h\" of folder mid; deep/inner may include base",
      // A file in a folder no declaration names.
      "stray/stray.h: folder stray is not in the table",
      // Past a layer: top reaches base only through mid.
      "top/top.cpp:5 includes \"base/base.h\" of folder base; top may include mid",
  };
  const fs::path fixture = kSourceDir / "tests/layers/fixture";
  EXPECT_EQ(CheckIncludeGraph(fixture, derived.table), expected);

  // A folder the build leaves out, and those below it, are not judged.
  const Lines judged = CheckIncludeGraph(fixture, derived.table, {"stray", "deep"});
  EXPECT_EQ(std::count(judged.begin(), judged.end(), expected[3]), 0);
  EXPECT_EQ(std::count(judged.begin(), judged.end(), expected[4]), 0);
  EXPECT_EQ(judged.size(), expected.size() - 2);
}

TEST(IncludeGraph, FindsHeaderNamesHeldByTwoFolders) {
  const Lines expected = {"detail.h is in mid top"};
  EXPECT_EQ(FindSharedHeaderNames(kSourceDir / "tests/layers/fixture"), expected);
}

TEST(TargetDeclarations, FindsEveryFileNoTargetLists) {
  const fs::path fixture = kSourceDir / "tests/layers/fixture";
  const Declarations declarations = ParseDeclarations(kFixtureDeclarations);
  ASSERT_EQ(declarations.errors, Lines{});
  EXPECT_EQ(FindUndeclaredFiles(fixture, declarations, "fixture"), Lines{"stray/stray.h is in no target's HDRS"});

  // A header among the sources and a source among the headers are not
  // listed where the build looks for them; a folder left out is not read.
  const Declarations misplaced = ParseDeclarations(
      "target mixed STATIC\n"
      "folder fixture\n"
      "hdrs fixture/base/upward.cpp fixture/mid/detail.h fixture/mid/mid.h fixture/top/detail.h fixture/top/top.h\n"
      "srcs fixture/base/base.h fixture/top/top.cpp\n"
      "not_built fixture/deep\n"
      "not_built fixture/stray\n");
  ASSERT_EQ(misplaced.errors, Lines{});
  const Lines expected = {"base/base.h is in no target's HDRS", "base/upward.cpp is in no target's SRCS"};
  EXPECT_EQ(FindUndeclaredFiles(fixture, misplaced, "fixture"), expected);
}

TEST(TargetDeclarations, DrawTheArrowsOfEachFolder) {
  struct Case {
    const char* what;
    const char* text;
    LayerTable table;
  };
  const Case cases[] = {
      {"every kind of dependency draws an arrow",
       "target a STATIC\nfolder src/a\ndeps b\nprivate_deps c\nheader_deps d\n"
       "target b STATIC\nfolder src/b\ntarget c SHARED\nfolder src/c\ntarget d OBJECT\nfolder src/d\n",
       {{"a", {"b", "c", "d"}}, {"b", {}}, {"c", {}}, {"d", {}}}},
      {"a subfolder may include its target's folder, and what the target depends on",
       "target e OBJECT\nfolder src/e\ndeps p\nsrcs src/e/x.cpp src/e/sub/y.cpp\nhdrs src/e/sub/y.h\n"
       "target p SHARED\nfolder src/p\nhdrs src/p/p.h\n",
       {{"e", {"p"}}, {"e/sub", {"e", "p"}}, {"p", {}}}},
      {"system libraries and targets outside the tree draw no arrow",
       "target a STATIC\nfolder src/a\ndeps Qt6::Widgets dl support\n"
       "target support STATIC TESTONLY\nfolder tests/support\ndeps a\nsrcs tests/support/s.cpp\n",
       {{"a", {}}}},
      {"a folder of two targets may include what either depends on, and itself",
       "target x STATIC\nfolder src/x\ndeps b\ntarget y SHARED\nfolder src/x\nprivate_deps x c\n"
       "target b STATIC\nfolder src/b\ntarget c STATIC\nfolder src/c\n",
       {{"b", {}}, {"c", {}}, {"x", {"b", "c"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Declarations declarations = ParseDeclarations(c.text);
    ASSERT_EQ(declarations.errors, Lines{});
    const DerivedTable derived = DeriveLayerTable(declarations, "src");
    EXPECT_EQ(derived.errors, Lines{});
    EXPECT_EQ(derived.table, c.table);
  }
}

TEST(TargetDeclarations, RefuseDeclarationsThatDescribeNoLayering) {
  struct Case {
    const char* what;
    const char* text;
    Lines errors;
  };
  const Case cases[] = {
      {"two folders depending on each other",
       "target a STATIC\nfolder src/a\ndeps b\ntarget b STATIC\nfolder src/b\ndeps a\n",
       {"cycle: a -> b -> a"}},
      {"a longer cycle below a good folder",
       "target top STATIC\nfolder src/top\ndeps a\ntarget a STATIC\nfolder src/a\ndeps b\n"
       "target b STATIC\nfolder src/b\ndeps c\ntarget c STATIC\nfolder src/c\nheader_deps a\n",
       {"cycle: a -> b -> c -> a"}},
      {"a cycle through a subfolder",
       "target e STATIC\nfolder src/e\ndeps s\nsrcs src/e/sub/x.cpp\ntarget s STATIC\nfolder src/e/sub\n",
       {"cycle: e -> e/sub -> e"}},
      {"a file outside its target's folder",
       "target a STATIC\nfolder src/a\nsrcs src/b/b.cpp\ntarget b STATIC\nfolder src/b\n",
       {"a lists src/b/b.cpp, which is outside its folder src/a"}},
      {"a file two targets list",
       "target a STATIC\nfolder src/a\nhdrs src/a/a.h\ntarget b SHARED\nfolder src/a\nhdrs src/a/a.h\n",
       {"src/a/a.h is listed by a and by b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Declarations declarations = ParseDeclarations(c.text);
    ASSERT_EQ(declarations.errors, Lines{});
    EXPECT_EQ(DeriveLayerTable(declarations, "src").errors, c.errors);
  }
}

TEST(TargetDeclarations, ReadEachFieldOfTheBuildsText) {
  const Declarations parsed = ParseDeclarations(
      "target ostrel_support STATIC TESTONLY\n"
      "folder tests/support\n"
      "deps ostrel_platform GTest::gtest\n"
      "private_deps ostrel_warnings\n"
      "header_deps ostrel_contracts\n"
      "hdrs tests/support/a.h tests/support/b.h\n"
      "srcs tests/support/a.cpp\n"
      "\n"
      "target ostrel_platform SHARED\n"
      "folder src/platform\n"
      "deps\n"
      "not_built src/gui\n");
  ASSERT_EQ(parsed.errors, Lines{});
  ASSERT_EQ(parsed.targets.size(), 2u);
  const Declaration& support = parsed.targets[0];
  EXPECT_EQ(support.name, "ostrel_support");
  EXPECT_EQ(support.kind, "STATIC");
  EXPECT_TRUE(support.testOnly);
  EXPECT_EQ(support.folder, "tests/support");
  EXPECT_EQ(support.deps,
            (std::set<std::string>{"GTest::gtest", "ostrel_contracts", "ostrel_platform", "ostrel_warnings"}));
  EXPECT_EQ(support.hdrs, (Lines{"tests/support/a.h", "tests/support/b.h"}));
  EXPECT_EQ(support.srcs, Lines{"tests/support/a.cpp"});
  const Declaration& platform = parsed.targets[1];
  EXPECT_EQ(platform.name, "ostrel_platform");
  EXPECT_EQ(platform.kind, "SHARED");
  EXPECT_FALSE(platform.testOnly);
  EXPECT_TRUE(platform.deps.empty());
  EXPECT_EQ(parsed.notBuilt, std::set<std::string>{"src/gui"});
}

TEST(TargetDeclarations, RefuseTextThatIsNoDeclaration) {
  struct Case {
    const char* what;
    const char* text;
    Lines errors;
  };
  const Case cases[] = {
      {"a key before any target", "folder src/a\n", {"line 1: \"folder\" before any target"}},
      {"a target line without its kind", "target a\n", {"line 1: not \"target NAME KIND [TESTONLY]\": target a"}},
      {"an unknown key", "target a STATIC\nfolder src/a\nlinks b\n", {"line 3: not a line of a declaration: links b"}},
      {"a target declared twice",
       "target a STATIC\nfolder src/a\ntarget a SHARED\nfolder src/b\n",
       {"line 3: a is declared twice"}},
      {"a target without a folder", "target a STATIC\nsrcs src/a/a.cpp\n", {"a has no folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseDeclarations(c.text).errors, c.errors);
  }
}

}  // namespace
}  // namespace ostrel::layers
