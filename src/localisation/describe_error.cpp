/*
 * Turns an error into the text a person reads, translating a template before its values go in,
 * because the filled-in text would no longer match a catalog key.
 */
#include "contracts/database.h"
#include "localisation/mdl_language.h"

namespace ostrel::localisation {

std::string DescribeError(const platform::Error& error, const std::string& languageId) noexcept {
  try {
    if (error.Number() == contracts::kErrLockTimeout) return TranslateText(kBusyText, 0, languageId);
    const std::optional<platform::ComposedText>& parts = error.Composition();
    if (!parts) return TranslateText(error.Description(), 0, languageId);
    std::string text = platform::FillPlaceholders(TranslateText(parts->templateText, 0, languageId), parts->values);
    if (!parts->detail.empty()) {
      // The finished text becomes the first value and the detail the second, so the detail is
      // inserted untranslated.
      text = platform::FillPlaceholders(TranslateText(platform::kDetailTemplate, 0, languageId), {text, parts->detail});
    }
    return text;
  } catch (...) {
    return error.Description();  // out of memory while composing: the text as raised
  }
}

}  // namespace ostrel::localisation
