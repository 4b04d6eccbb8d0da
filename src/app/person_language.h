// The language the launcher speaks to the person in: --lang when given, else
// the process locale (LC_ALL, LC_MESSAGES, LANG, the first one set deciding).
#pragma once

#include <optional>
#include <string>

#include "platform/error.h"

namespace ostrel::app {

// zh_TW, zh_HK and zh_MO give "cht", any other zh "chs", anything else
// (English, C, POSIX, other languages, no locale at all) "en".
std::string LanguageOfPersonLocale(const std::string& locale);

// Makes `language`, or the one of the process locale when there is none, the
// host's language and answers it.
std::string ChoosePersonLanguage(const std::optional<std::string>& language);

// The error's text in the chosen language, through the catalogs.
std::string PersonText(const platform::Error& error);

}  // namespace ostrel::app
