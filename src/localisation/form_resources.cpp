// The dialog's fonts and captions from the host's form-resource loader. These
// run in every language, Simplified Chinese included; the loader decides what
// to change.
#include "localisation/mdl_language.h"
#include "localisation/module_state.h"

namespace ostrel::localisation {

namespace {

constexpr const char* kResDirectory = "";
constexpr const char* kResFileBaseName = "VexaBase";

}  // namespace

std::shared_ptr<contracts::IFrmResLoader> GetFrmResLoader() noexcept {
  auto& state = detail::State();
  if (!state.m_oFrmResLoader) {
    try {
      state.m_oFrmResLoader = platform::CreateObject<contracts::IFrmResLoader>(contracts::kProgIdFrmResLoader);
    } catch (...) {
      return nullptr;  // stays empty: the next call tries again
    }
  }
  return state.m_oFrmResLoader;
}

// One handler: every failure is absorbed, nothing is shown.
void ApplyFormFont(platform::Form& form, bool flag) noexcept {
  try {
    std::shared_ptr<contracts::IFrmResLoader> loader = GetFrmResLoader();
    if (loader) {
      // The loader takes the form and the flag by reference; what it may
      // write back is of no use here.
      platform::Form* target = &form;
      loader->SetFrmFont(target, GetLanguageID(), flag);
    }
  } catch (...) {
    // The dialog keeps its design fonts.
  }
}

// One handler: every failure is absorbed, nothing is shown.
void LoadFormResources(platform::Form& form, const std::shared_ptr<platform::Component>& other) noexcept {
  ApplyFormFont(form, false);
  try {
    std::shared_ptr<contracts::IFrmResLoader> loader = GetFrmResLoader();
    if (loader) {
      platform::Form* target = &form;
      std::shared_ptr<platform::Component> otherRef = other;
      std::shared_ptr<contracts::IListObject> answer =
          loader->LoadFrmResStrings(target, GetLanguageID(), kResDirectory, kResFileBaseName, otherRef);
    }
  } catch (...) {
    // The dialog keeps its design captions.
  }
}

}  // namespace ostrel::localisation
