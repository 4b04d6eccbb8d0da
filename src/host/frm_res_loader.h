// "Lumora.FrmResLoader": a form's fonts and captions for a language.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

// The font a control designed with `design` shows in the language: the
// language's CJK or Latin sans font at the design size, and a Latin font
// metric-compatible with Arial for Arial-designed controls in every language.
platform::FontSpec LanguageFont(const platform::FontSpec& design, const std::string& languageId);

// The answer of LoadFrmResStrings: the designed captions that were translated,
// from index 0.
class TextList : public contracts::IListObject {
 public:
  explicit TextList(std::vector<std::string> items) : m_items(std::move(items)) {}
  int32_t LBound() const override { return 0; }
  int32_t UBound() const override { return static_cast<int32_t>(m_items.size()) - 1; }
  platform::Variant Item(int32_t index) const override;

 private:
  std::vector<std::string> m_items;
};

class FrmResLoader : public contracts::IFrmResLoader {
 public:
  // Sets the form's font and every control's font from their design fonts
  // (a control without a design font takes the form's). Design fonts stay as
  // they are, so a later call for another language starts from the design.
  // The flag means nothing to this loader. Answers True.
  platform::Variant SetFrmFont(platform::Form*& form, const std::string& languageId, bool& flag) override;

  // Replaces the form's caption and its controls' captions by their
  // translations from <resDirectory>/<languageId>/<resFileBaseName>.po, read by
  // the string loader; a caption without a translation stays. "chs" changes
  // nothing. A catalog that cannot be used fails before any caption changes.
  // `other` means nothing to this loader.
  std::shared_ptr<contracts::IListObject> LoadFrmResStrings(platform::Form*& form, const std::string& languageId,
                                                            const std::string& resDirectory,
                                                            const std::string& resFileBaseName,
                                                            std::shared_ptr<platform::Component>& other) override;
};

}  // namespace ostrel::host
