// The font configuration read ahead of Qt against fontconfig's own first use.
// Each case runs in a child process: a process makes one configuration
// current, once, and this binary's parent never touches a font.
#include "gui/font_configuration.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

namespace ostrel::gui {
namespace {

std::string Unparsed(FcPattern* pattern) {
  FcChar8* text = FcNameUnparse(pattern);
  std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  FcStrFree(text);
  return result;
}

std::set<std::string> Faces(FcConfig* config) {
  FcPattern* all = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr);
  FcFontSet* fonts = FcFontList(config, all, fields);
  std::set<std::string> faces;
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) faces.insert(Unparsed(fonts->fonts[i]));
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(all);
  return faces;
}

// What a text asking for `request` is drawn with: the face, and every
// rendering setting the configuration's rules add (hinting, antialiasing,
// the LCD filter, embolden, ...).
std::string Match(FcConfig* config, const char* request) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  const std::string text = match != nullptr ? Unparsed(match) : "no match";
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return text;
}

// The configuration files a configuration has read, and how many of them are
// only available, not enabled.
std::pair<std::set<std::string>, int> Files(FcConfig* config) {
  std::set<std::string> enabled;
  int available = 0;
  FcConfigFileInfoIter it;
  FcConfigFileInfoIterInit(config, &it);
  do {
    FcChar8* name = nullptr;
    FcChar8* description = nullptr;
    FcBool on = FcFalse;
    if (!FcConfigFileInfoIterGet(config, &it, &name, &description, &on)) break;
    if (on) {
      enabled.insert(reinterpret_cast<const char*>(name));
    } else {
      ++available;
    }
    FcStrFree(name);
    FcStrFree(description);
  } while (FcConfigFileInfoIterNext(config, &it));
  return {enabled, available};
}

int Failed(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  return 1;
}

// The end of a case's child process. fontconfig reaches some objects of a live
// configuration only through encoded offsets, which the leak checker cannot
// follow; FcFini frees them, as Qt's font database does when it goes.
[[noreturn]] void Finish(int status) {
  FcFini();
  std::exit(status);
}

int SameAsFontconfigsOwnStart() {
  LoadFontConfiguration();
  FcConfig* ours = FcConfigGetCurrent();
  FcConfig* own = FcInitLoadConfigAndFonts();
  if (ours == nullptr || own == nullptr) return Failed("no configuration");
  if (Faces(ours) != Faces(own)) return Failed("the faces differ");
  if (Faces(ours).empty()) return Failed("no face at all");
  for (const char* request : {"sans-serif", "serif", "monospace", "sans-serif:lang=zh-cn", "sans-serif:lang=zh-tw",
                              "Arial", "Noto Sans CJK SC:bold", "宋体", "Courier New:size=9"}) {
    if (Match(ours, request) != Match(own, request)) return Failed(std::string("a match differs: ") + request);
  }
  const auto [oursEnabled, oursAvailable] = Files(ours);
  const auto [ownEnabled, ownAvailable] = Files(own);
  if (oursEnabled != ownEnabled) return Failed("the enabled files differ");
  if (oursAvailable != 0) return Failed("the snippets that are only available were read");
  FcConfigDestroy(own);
  return 0;
}

// How many snippets fontconfig's own first use reads that are only available.
int AvailableSnippets() {
  FcConfig* probe = FcInitLoadConfig();  // made, not made current
  const int available = probe != nullptr ? Files(probe).second : 0;
  if (probe != nullptr) FcConfigDestroy(probe);
  return available;
}

// Under FC_DEBUG fontconfig's own first use runs, the available snippets
// included.
int LeftToFontconfigUnderDebug(int available) {
  ::setenv("FC_DEBUG", "0", 1);
  LoadFontConfiguration();
  if (Files(FcConfigGetCurrent()).second != available) return Failed("the shortcut ran under FC_DEBUG");
  return 0;
}

TEST(FontConfigurationTest, GivesTheFacesAndMatchesOfFontconfigsOwnStartWithoutTheAvailableSnippets) {
  EXPECT_EXIT(Finish(SameAsFontconfigsOwnStart()), ::testing::ExitedWithCode(0), "");
}

TEST(FontConfigurationTest, LeavesTheStartToFontconfigWhenItIsAskedToReport) {
  const int available = AvailableSnippets();
  if (available == 0) GTEST_SKIP() << "every snippet on this machine is enabled: nothing tells the two starts apart";
  EXPECT_EXIT(Finish(LeftToFontconfigUnderDebug(available)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel::gui
