/*
 * Maps a locale name to one of three language codes, makes the chosen code the host's language and
 * words errors in it. PersonText reads the language back from the host, so ChoosePersonLanguage
 * has to run earlier for errors to follow the person's choice.
 */
#include "app/person_language.h"

#include <cstdlib>

#include "host/host_components.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"

namespace ostrel::app {

std::string LanguageOfPersonLocale(const std::string& locale) {
  // Tested before the general zh rule, which would match these as well: "zh_TW.UTF-8" gives "cht",
  // "zh_CN.UTF-8" falls through to "chs".
  for (const char* region : {"zh_TW", "zh_HK", "zh_MO"}) {
    if (locale.rfind(region, 0) == 0) return "cht";
  }
  if (locale == "zh" || locale.rfind("zh_", 0) == 0 || locale.rfind("zh.", 0) == 0 || locale.rfind("zh@", 0) == 0) {
    return "chs";
  }
  return "en";
}

std::string ChoosePersonLanguage(const std::optional<std::string>& language) {
  std::string chosen;
  if (language) {
    chosen = *language;
  } else {
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      // An empty variable is passed over: with LC_ALL="" and LANG="zh_CN.UTF-8" the answer is
      // "chs".
      if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
        locale = value;
        break;
      }
    }
    chosen = LanguageOfPersonLocale(locale);
  }
  host::SetHostLanguage(chosen);
  return chosen;
}

std::string PersonText(const platform::Error& error) {
  host::RegisterHostComponents();
  return localisation::DescribeError(error, host::LangInfo().CurrentLanguage());
}

}  // namespace ostrel::app
