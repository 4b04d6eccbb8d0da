// mdlLanguage: the host language, the translation of every text the component
// shows, and the dialog's captions and fonts. Module-wide caches live as long
// as the component is loaded (ResetForTests empties them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/variant.h"

namespace ostrel::localisation {

inline constexpr int kLanguageChs = 1;
inline constexpr int kLanguageEn = 2;
inline constexpr int kLanguageCht = 3;

// TranslateText(text, 0, ""). Never throws; leaves the caller's pending error
// (a caught exception) exactly as it was.
std::string GetResString(const std::string& text) noexcept;

// GetResString for a text whose translation depends on where it is shown: the
// catalog's entry under `context` when there is one, else the entry without
// a context. Under Simplified Chinese the text itself. Never throws.
std::string GetResStringInContext(const std::string& context, const std::string& text) noexcept;

// Translates the template, then has MsgFormatter fill %1, %2, ... Failures of
// the formatter reach the caller.
std::string FormatResString(const std::string& templateText, const std::vector<platform::Variant>& values);

// mode 0: LoadString, mode 1: LoadString2. A non-empty languageId overrides
// the host language ("chs" never translates). Never throws.
std::string TranslateText(const std::string& text, int mode, const std::string& languageId) noexcept;

// The text of an error as the person reads it: every wait on a lock gives the
// one busy message; a composed description is translated template first, its
// values and the engine's own detail filled in after; any other description
// is translated when the catalog knows it and shown as it is otherwise. A
// non-empty languageId overrides the host language, as in TranslateText.
std::string DescribeError(const platform::Error& error, const std::string& languageId = "") noexcept;

// The message for a save or read that waited on another user in vain.
inline constexpr const char* kBusyText = "该账套正由其他用户保存，请稍后再试。";

int GetLanguageCode() noexcept;  // asked once, then fixed
int DetectLanguage() noexcept;
std::string GetLanguageID() noexcept;  // "chs", "en" or "cht"

// Created once; ResDirectory "" and ResFileBaseName "VexaBase" set right after
// creation; LanguageID set on every call. nullptr on failure.
std::shared_ptr<contracts::IResLoader> GetResLoader(const std::string& languageId) noexcept;
std::shared_ptr<contracts::IFrmResLoader> GetFrmResLoader() noexcept;

// Has the form-resource loader set the form's font for the host language
// (its SetFrmFont, given `flag`). Never throws.
void ApplyFormFont(platform::Form& form, bool flag) noexcept;
// ApplyFormFont with False, then the loader's LoadFrmResStrings with `other`:
// the form's captions in the host language. Never throws; a missing or failing
// loader leaves the form's own fonts and captions.
void LoadFormResources(platform::Form& form, const std::shared_ptr<platform::Component>& other) noexcept;

// Forgets the cached language, loaders and formatter, as a fresh load of the
// component would. For tests and for a launcher that switches languages.
void ResetForTests() noexcept;

}  // namespace ostrel::localisation
