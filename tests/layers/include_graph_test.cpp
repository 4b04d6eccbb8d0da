// The folders of src/ include one another only along the arrows of
// src/layers.txt, and the check that says so finds each kind of wrong include
// and each table that describes no layering.
#include "include_graph.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel::layers {
namespace {

using Lines = std::vector<std::string>;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(IncludeGraph, TheSourceTreeKeepsItsLayers) {
  const std::filesystem::path src = std::filesystem::path(OSTREL_SOURCE_DIR) / "src";
  const ParsedTable parsed = ParseLayerTable(ReadFile(src / "layers.txt"));
  ASSERT_EQ(parsed.errors, Lines{});
  ASSERT_FALSE(parsed.table.empty());
  EXPECT_EQ(CheckIncludeGraph(src, parsed.table), Lines{});
  EXPECT_EQ(FindSharedHeaderNames(src), Lines{});
}

// tests/layers/fixture holds one include of each kind, allowed and not.
TEST(IncludeGraph, FindsEveryIncludeTheTableDoesNotAllow) {
  const ParsedTable parsed = ParseLayerTable(
      "base:\n"
      "mid: base\n"
      "top: mid\n"
      "deep/inner: base\n"
      "gone: base\n");
  ASSERT_EQ(parsed.errors, Lines{});
  const Lines expected = {
      "folder gone in the table does not exist",
      // An include resolved beside the file lands in another folder.
      "base/upward.cpp:1 includes \"../mid/mid.h\" of folder mid; base may include nothing",
      // Upwards.
      "base/upward.cpp:3 includes \"top/top.h\" of folder top; base may include nothing",
      // A folder two levels deep is a folder of its own.
      "deep/inner/inner.h:5 includes \"mid/mid.h\" of folder mid; deep/inner may include base",
      // A file in a folder the table lacks.
      "stray/stray.h: folder stray is not in the table",
      // Past a layer: top reaches base only through mid.
      "top/top.cpp:5 includes \"base/base.h\" of folder base; top may include mid",
  };
  EXPECT_EQ(CheckIncludeGraph(std::filesystem::path(OSTREL_SOURCE_DIR) / "tests/layers/fixture", parsed.table),
            expected);
}

TEST(IncludeGraph, FindsHeaderNamesHeldByTwoFolders) {
  const Lines expected = {"detail.h is in mid top"};
  EXPECT_EQ(FindSharedHeaderNames(std::filesystem::path(OSTREL_SOURCE_DIR) / "tests/layers/fixture"), expected);
}

TEST(LayerTable, RefusesTablesThatDescribeNoLayering) {
  struct Case {
    const char* what;
    const char* text;
    Lines errors;
  };
  const Case cases[] = {
      {"layers with comments and blank lines", "# top first\n\nc: b a\n  b: a  \na:\n", {}},
      {"a line without a colon", "a:\nb a\n", {"line 2: not \"folder: folder ...\": b a"}},
      {"a folder name with a blank", "a b: c\nc:\n", {"line 1: not \"folder: folder ...\": a b: c"}},
      {"a folder listed twice", "a:\nb: a\na: b\n", {"line 3: a is listed twice"}},
      {"an arrow to an unlisted folder", "a: b\n", {"a may include b, which the table does not list"}},
      {"a folder that lists itself", "a: a\n", {"line 1: a lists itself"}},
      {"two folders including each other", "a: b\nb: a\n", {"cycle: a -> b -> a"}},
      {"a longer cycle below a good folder", "top: a\na: b\nb: c\nc: a\n", {"cycle: a -> b -> c -> a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseLayerTable(c.text).errors, c.errors);
  }
}

TEST(LayerTable, ReadsEachFolderWithTheFoldersBelowIt) {
  const ParsedTable parsed = ParseLayerTable("storage/sqlite: contracts platform\ncontracts: platform\nplatform:\n");
  ASSERT_EQ(parsed.errors, Lines{});
  const LayerTable expected = {
      {"contracts", {"platform"}}, {"storage/sqlite", {"contracts", "platform"}}, {"platform", {}}};
  EXPECT_EQ(parsed.table, expected);
}

}  // namespace
}  // namespace ostrel::layers
