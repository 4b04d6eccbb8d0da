/*
 * Decides the host's language ID from an explicit choice or, failing that, from the process
 * locale. The choice is one global string that SetHostLanguage writes and CurrentLanguage reads
 * under the same mutex; both use LanguageOfLocale to turn a locale name into an ID.
 */
#include "host/lang_info.h"

#include <cstdlib>
#include <mutex>

namespace ostrel::host {

namespace {

std::mutex g_mutex;
std::string g_hostLanguage;  // empty: follow the process locale

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

std::string LanguageOfLocale(const std::string& locale) {
  for (const char* region : {"zh_TW", "zh_HK", "zh_MO"}) {
    if (StartsWith(locale, region)) {
      return "cht";
    }
  }
  if (StartsWith(locale, "en")) {
    return "en";
  }
  return "chs";
}

void SetHostLanguage(const std::string& language) {
  std::lock_guard lock(g_mutex);
  if (language.empty() || language == "chs" || language == "en" || language == "cht") {
    g_hostLanguage = language;
  } else {
    g_hostLanguage = LanguageOfLocale(language);
  }
}

std::string LangInfo::CurrentLanguage() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_hostLanguage.empty()) {
      return g_hostLanguage;
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // An empty variable counts as unset: LC_ALL="" with LANG="en_GB" gives "en". A non-empty one
    // decides even when its name is unknown, so LC_ALL="C" gives "chs" whatever LANG says.
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
      return LanguageOfLocale(value);
    }
  }
  return "chs";
}

}  // namespace ostrel::host
