// The texts of one language, as a teller of composed messages (the checker's
// findings, localisation/finding_texts.h) asks for them: the component's own
// in the host language (HostLanguageTexts), or the launcher's in the language
// a command was given.
#pragma once

#include <string>
#include <vector>

#include "platform/variant.h"

namespace ostrel::localisation {

class Texts {
 public:
  virtual std::string GetResString(const std::string& text) const = 0;
  // Translates the template, then fills %1, %2, ... with the values' texts.
  virtual std::string FormatResString(const std::string& templateText,
                                      const std::vector<platform::Variant>& values) const = 0;

 protected:
  ~Texts() = default;
};

// GetResString and FormatResString of mdlLanguage: the host language.
const Texts& HostLanguageTexts();

}  // namespace ostrel::localisation
