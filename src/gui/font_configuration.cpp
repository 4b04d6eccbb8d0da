/*
 * Builds a fontconfig configuration by hand and makes it current only if parsing, the cache check
 * and the font scan all succeed.
 */
#include "gui/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace ostrel::gui {

namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool NamesACacheFolder(FcConfig* config) {
  FcStrList* folders = FcConfigGetCacheDirs(config);
  if (folders == nullptr) return false;
  const bool any = FcStrListNext(folders) != nullptr;
  FcStrListDone(folders);
  return any;
}

bool s_loaded = false;

}  // namespace

void LoadFontConfiguration() {
  if (s_loaded || IsSet("FC_DEBUG") || IsSet("FONTCONFIG_SYSROOT")) return;
  // Set before the work starts, so a failed attempt is not repeated.
  s_loaded = true;
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return;
  if (FcConfigParseAndLoad(config, nullptr, FcTrue) && NamesACacheFolder(config) && FcConfigBuildFonts(config)) {
    // The current configuration holds a reference of its own.
    FcConfigSetCurrent(config);
  }
  // Drops this function's own reference; after a failed step that frees the configuration.
  FcConfigDestroy(config);
}

}  // namespace ostrel::gui
