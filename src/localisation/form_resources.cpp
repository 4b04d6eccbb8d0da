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
void ApplyFormFont(platform::Form*& form, bool& flag) noexcept {
  try {
    std::shared_ptr<contracts::IFrmResLoader> loader = GetFrmResLoader();
    if (loader) {
      loader->SetFrmFont(form, GetLanguageID(), flag);
    }
  } catch (...) {
    // The dialog keeps its design fonts.
  }
}

// One handler: every failure is absorbed, nothing is shown.
void LoadFormResources(platform::Form*& form, std::shared_ptr<platform::Component>& other) noexcept {
  bool flag = false;
  ApplyFormFont(form, flag);
  try {
    std::shared_ptr<contracts::IFrmResLoader> loader = GetFrmResLoader();
    if (loader) {
      std::shared_ptr<contracts::IListObject> answer =
          loader->LoadFrmResStrings(form, GetLanguageID(), kResDirectory, kResFileBaseName, other);
    }
  } catch (...) {
    // The dialog keeps its design captions.
  }
}

}  // namespace ostrel::localisation
