#include "localisation/mdl_language.h"
#include "localisation/texts.h"

namespace ostrel::localisation {

namespace {

class HostTexts final : public Texts {
 public:
  std::string GetResString(const std::string& text) const override { return localisation::GetResString(text); }
  std::string FormatResString(const std::string& templateText,
                              const std::vector<platform::Variant>& values) const override {
    return localisation::FormatResString(templateText, values);
  }
};

}  // namespace

const Texts& HostLanguageTexts() {
  static const HostTexts texts;
  return texts;
}

}  // namespace ostrel::localisation
