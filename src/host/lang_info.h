// "VexaLangInfo.LangInfo": the host's language as a language ID ("chs", "en"
// or "cht").
#pragma once

#include <string>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

// The host's own choice of language, e.g. from the launcher's --lang. A
// language ID is kept as given; a locale name ("zh_TW.UTF-8", "en_GB") is
// mapped as the process locale would be; "" forgets the choice.
void SetHostLanguage(const std::string& language);

// The language ID of a locale name: zh_TW, zh_HK, zh_MO give "cht", en* "en",
// anything else "chs".
std::string LanguageOfLocale(const std::string& locale);

class LangInfo : public contracts::ILangInfo {
 public:
  // The host's choice when there is one, else the process locale from
  // LC_ALL, LC_MESSAGES and LANG, the first one set deciding.
  std::string CurrentLanguage() override;
};

}  // namespace ostrel::host
