/*
 * Fits a form to a language: SetFrmFont replaces the fonts of the form and its controls, and
 * LoadFrmResStrings replaces their captions from a message catalog. Both work on the form passed
 * in and throw when it is null. The texts that found a translation come back as a TextList, read
 * by index.
 */
#include "host/frm_res_loader.h"

#include "host/po_catalog.h"
#include "host/res_loader.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::host {

namespace {

constexpr const char* kSource = "Lumora.FrmResLoader";
constexpr const char* kWindowCaptionContext = "window caption";

}  // namespace

// Changes the font's name and keeps the rest of the design. Arial is tested before the language,
// so an Arial design under "cht" becomes Liberation Sans; an id other than "en" or "cht" takes the
// last branch.
platform::FontSpec LanguageFont(const platform::FontSpec& design, const std::string& languageId) {
  platform::FontSpec font = design;
  if (platform::EqualsNoCase(design.name, "Arial")) {
    font.name = "Liberation Sans";
  } else if (languageId == "en") {
    font.name = "DejaVu Sans";
  } else if (languageId == "cht") {
    font.name = "Noto Sans CJK TC";
  } else {
    font.name = "Noto Sans CJK SC";
  }
  return font;
}

// The index goes into m_items unshifted, so the bounds checked here must stay within 0 and size -
// 1.
platform::Variant TextList::Item(int32_t index) const {
  if (index < LBound() || index > UBound()) {
    throw platform::Error(platform::kErrSubscript, platform::ErrorText("下标越界：%1", {std::to_string(index)}),
                          kSource);
  }
  return platform::Variant(m_items[static_cast<std::size_t>(index)]);
}

platform::Variant FrmResLoader::SetFrmFont(platform::Form*& form, const std::string& languageId, bool&) {
  if (form == nullptr) {
    throw platform::Error(platform::kErrInvalidCall, "没有窗体", kSource);
  }
  // Starting from the design font rather than the one last set keeps a second call, perhaps with
  // another language, from building on the first one's substitution.
  const platform::FontSpec formDesign = form->DesignFont();
  form->SetFont(LanguageFont(formDesign, languageId));
  for (platform::Control* control : form->Controls()) {
    // A control whose design names no font takes the form's whole design font, not just its name.
    const platform::FontSpec& design = control->DesignFont().name.empty() ? formDesign : control->DesignFont();
    control->SetFont(LanguageFont(design, languageId));
  }
  return platform::Variant(true);
}

// The list returned holds the trimmed source captions that were found, not their translations, and
// a caption used twice is listed twice. For "chs" it is empty and no catalog is opened.
std::shared_ptr<contracts::IListObject> FrmResLoader::LoadFrmResStrings(platform::Form*& form,
                                                                        const std::string& languageId,
                                                                        const std::string& resDirectory,
                                                                        const std::string& resFileBaseName,
                                                                        std::shared_ptr<platform::Component>&) {
  if (form == nullptr) {
    throw platform::Error(platform::kErrInvalidCall, "没有窗体", kSource);
  }
  std::vector<std::string> translated;
  if (languageId == "chs") {
    return std::make_shared<TextList>(std::move(translated));  // the design's own language
  }
  ResLoader loader;
  loader.SetResDirectory(resDirectory);
  loader.SetResFileBaseName(resFileBaseName);
  loader.SetLanguageID(languageId);
  // Fails here, before any caption changes, when the catalog cannot be used.
  std::shared_ptr<const PoCatalog> catalog = loader.OpenCatalog();

  // A caption may have a translation of its own where the same text serves
  // elsewhere too ("会计期间" is also the tree's root and a column header).
  auto translate = [&](const std::string& caption, const char* context) -> std::optional<std::string> {
    // The key is the caption as it stands now, so captions must still be in the design's language
    // when this runs. Surrounding blanks are dropped for the lookup and are not put back around
    // the translation.
    std::string key = platform::Trim(caption);
    if (key.empty()) {
      return std::nullopt;
    }
    std::optional<std::string> text = catalog->Find(context, key);
    if (!text) {
      // Falls back to the entry without a context; if that is missing too, the caption stays as it
      // is.
      text = catalog->Find("", key);
    }
    if (text) {
      translated.push_back(key);
    }
    return text;
  };
  if (auto text = translate(form->Caption(), kWindowCaptionContext)) {
    form->SetCaption(*text);
  }
  for (platform::Control* control : form->Controls()) {
    if (!control->HasCaption()) {
      continue;
    }
    if (auto text = translate(control->Caption(), "")) {
      control->SetCaption(*text);
    }
  }
  return std::make_shared<TextList>(std::move(translated));
}

}  // namespace ostrel::host
