/*
 * Looks a text up in a catalog under its own Chinese wording and fills in values afterwards.
 * FormatResString goes through GetResString, so templates share its fallback to the text as
 * written.
 */
#include "app/launcher_texts.h"

#include "app/person_language.h"
#include "host/msg_formatter.h"
#include "host/res_loader.h"
#include "platform/error.h"

namespace ostrel::app {

std::string LauncherTexts::GetResString(const std::string& text) const {
  if (m_languageId == "chs" || text.empty()) return text;
  host::ResLoader loader;
  loader.SetResDirectory("");
  loader.SetResFileBaseName("VexaBase");
  loader.SetLanguageID(m_languageId);
  try {
    if (auto translated = loader.Find("", text)) return *translated;
  } catch (const platform::Error&) {
    // No usable catalog: the text as written.
  }
  return text;
}

std::string LauncherTexts::FormatResString(const std::string& templateText,
                                           const std::vector<platform::Variant>& values) const {
  std::vector<platform::Variant> copy = values;
  // Translation has to come first: the catalog key is the template with its %1 marks, and a filled
  // text would not be found.
  return host::MsgFormatter().FormatMsg(GetResString(templateText), copy);
}

LauncherTexts TextsFor(const std::optional<std::string>& language) {
  return LauncherTexts(ChoosePersonLanguage(language));
}

}  // namespace ostrel::app
