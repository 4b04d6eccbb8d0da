// Detection of the host language.
#include "localisation/mdl_language.h"
#include "localisation/module_state.h"

namespace ostrel::localisation {

int GetLanguageCode() noexcept {
  auto& state = detail::State();
  if (state.m_iLanguage == 0) {
    state.m_iLanguage = DetectLanguage();
  }
  return state.m_iLanguage;
}

// Skip style: a component that cannot be created or read leaves the text empty.
int DetectLanguage() noexcept {
  int answer = kLanguageChs;
  std::string language;
  try {
    auto langInfo = platform::CreateObject<contracts::ILangInfo>(contracts::kProgIdLangInfo);
    language = langInfo->CurrentLanguage();
  } catch (...) {
    // Any failure of a host component, whatever it throws, means "not known":
    // nothing may leave a noexcept function.
    language.clear();
  }
  if (language == "cht") {
    answer = kLanguageCht;
  } else if (language == "en") {
    answer = kLanguageEn;
  }
  return answer;
}

std::string GetLanguageID() noexcept {
  switch (GetLanguageCode()) {
    case kLanguageEn:
      return "en";
    case kLanguageCht:
      return "cht";
    default:
      return "chs";
  }
}

}  // namespace ostrel::localisation
