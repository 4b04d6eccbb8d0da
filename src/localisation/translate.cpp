// Translation of the texts the component shows.
//
// The caller's pending error is the exception it is handling. The functions
// here catch only inside their own try blocks, so when they return the
// caller's std::current_exception() and its Error object are as they were;
// nothing here touches them.
#include "localisation/mdl_language.h"
#include "localisation/module_state.h"
#include "platform/text.h"

namespace ostrel::localisation {

std::shared_ptr<contracts::IResLoader> GetResLoader(const std::string& languageId) noexcept {
  auto& state = detail::State();
  try {
    if (!state.m_oResLoader) {
      state.m_oResLoader = platform::CreateObject<contracts::IResLoader>(contracts::kProgIdResLoader);
      state.m_oResLoader->SetResDirectory("");
      state.m_oResLoader->SetResFileBaseName("VexaBase");
    }
    state.m_oResLoader->SetLanguageID(languageId.empty() ? GetLanguageID() : languageId);
    return state.m_oResLoader;
  } catch (...) {
    // No loader this time; one created before the failure stays cached.
    return nullptr;
  }
}

std::string TranslateText(const std::string& text, int mode, const std::string& languageId) noexcept {
  if (languageId.empty() ? GetLanguageCode() == kLanguageChs : languageId == "chs") {
    return text;
  }
  try {
    const std::string key = platform::Trim(text);
    if (key.empty()) {
      return text;
    }
    const std::size_t leading = text.size() - platform::LTrim(text).size();
    const std::size_t trailing = text.size() - platform::RTrim(text).size();

    std::shared_ptr<contracts::IResLoader> loader = GetResLoader(languageId);
    if (!loader) {
      return text;
    }
    platform::Variant answer;
    if (mode == 0) {
      answer = loader->LoadString(key);
    } else if (mode == 1) {
      answer = loader->LoadString2(key);
    } else {
      return text;  // no lookup is defined for other modes
    }
    return std::string(leading, ' ') + answer.ToText() + std::string(trailing, ' ');
  } catch (...) {
    // Whatever the loader throws, the text is shown as the code wrote it.
    return text;
  }
}

std::string GetResString(const std::string& text) noexcept {
  return TranslateText(text, 0, "");
}

std::string GetResStringInContext(const std::string& context, const std::string& text) noexcept {
  if (GetLanguageCode() == kLanguageChs) return text;
  try {
    const std::string key = context + contracts::kContextSeparator + text;
    std::string translated = GetResString(key);
    return translated == key ? GetResString(text) : translated;
  } catch (...) {
    return text;
  }
}

// Pass-on style: a formatter that cannot be created or fails reaches the caller.
std::string FormatResString(const std::string& templateText, const std::vector<platform::Variant>& values) {
  const std::string translated = GetResString(templateText);
  std::vector<platform::Variant> copy = values;
  auto& state = detail::State();
  if (!state.MsgFormatter) {
    state.MsgFormatter = platform::CreateObject<contracts::IMsgFormatter>(contracts::kProgIdMsgFormatter);
  }
  return state.MsgFormatter->FormatMsg(translated, copy);
}

}  // namespace ostrel::localisation
