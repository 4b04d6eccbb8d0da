// The launcher's own texts in the person's language. Like the component's
// texts they are written in Simplified Chinese and looked up, under that text,
// in resources/<lang>/VexaBase.po; a text a catalog lacks (or a catalog that
// cannot be read) is shown as written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "localisation/texts.h"
#include "platform/variant.h"

namespace ostrel::app {

class LauncherTexts final : public localisation::Texts {
 public:
  // languageId: "chs", "en" or "cht".
  explicit LauncherTexts(std::string languageId) : m_languageId(std::move(languageId)) {}

  const std::string& LanguageId() const { return m_languageId; }

  std::string GetResString(const std::string& text) const override;
  // Translates the template, then fills %1, %2, ... with the values' texts.
  std::string FormatResString(const std::string& templateText,
                              const std::vector<platform::Variant>& values) const override;

 private:
  std::string m_languageId;
};

// The language of a read-only command, as `open` chooses it: --lang when
// given, else the process locale (also made the host's choice).
LauncherTexts TextsFor(const std::optional<std::string>& language);

}  // namespace ostrel::app
