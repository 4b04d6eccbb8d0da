/*
 * Runs FrmResLoader over a small sample form and checks the fonts, the captions and the list of
 * strings it gives back. The font tests call SetFrmFont and compare the effective fonts with the
 * design fonts, which have to stay as they were. The caption tests call LoadFrmResStrings and then
 * look at both the form and the returned list. The remaining cases expect a platform::Error,
 * either for a language without a usable catalog or for a null form pointer.
 */
#include "host/frm_res_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/error.h"
#include "platform/form.h"

namespace ostrel::host {
namespace {

using platform::FontSpec;

// A small form shaped like the dialog: CJK-designed captions, an Arial text
// box and option button, a control without a font of its own, and a caption
// that no catalog holds.
class SampleForm : public platform::Form {
 public:
  SampleForm() : Form("frmSample") {
    SetCaption("会计期间");
    SetDesignFont({"宋体", 9});
    label.SetCaption("启用会计年度：");
    label.SetDesignFont({"宋体", 9});
    text.SetDesignFont({"Arial", 9});
    option.SetCaption("12");
    option.SetDesignFont({"Arial", 9});
    ok.SetCaption("确认(&O)");
    ok.SetDesignFont({"宋体", 10.5, true});
    // The blanks at both ends make a trimmed copy differ, so the caption test can see that an
    // untranslated caption is left exactly as it is.
    other.SetCaption(" 未翻译的标题 ");
    other.SetDesignFont({"宋体", 9});
    // The caption test relies on this order: in the returned list the form is item 0 and ok is
    // item 3, behind label and option. text and updown get no caption and other has no
    // translation, so they take no place in it.
    AddControl(label);
    AddControl(text);
    AddControl(updown);
    AddControl(option);
    AddControl(ok);
    AddControl(other);
  }
  // Members are constructed in the order of their declaration. updown takes text and option takes
  // group in its initialiser, so text and group must stay above them.
  platform::Label label{"Label7"};
  platform::TextBox text{"txtCurYear"};
  platform::UpDown updown{"udCurYear", text};
  platform::OptionGroup group;
  platform::OptionButton option{"opt12", group};
  platform::CommandButton ok{"cmdOK"};
  platform::Label other{"Label9"};
};

// The design font alone picks the replacement: 宋体 becomes the font of the case, Arial becomes
// Liberation Sans in all three languages. Size and the third field carry over, as 10.5 and true do
// on ok.
TEST(FrmResLoaderTest, FontsFollowLanguageAndKeepDesign) {
  struct Case {
    const char* language;
    const char* cjkFont;
  };
  const Case cases[] = {{"chs", "Noto Sans CJK SC"}, {"cht", "Noto Sans CJK TC"}, {"en", "DejaVu Sans"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    SampleForm form;
    platform::Form* formRef = &form;
    bool flag = false;
    FrmResLoader().SetFrmFont(formRef, c.language, flag);

    EXPECT_EQ(form.Font(), (FontSpec{c.cjkFont, 9}));
    EXPECT_EQ(form.label.Font(), (FontSpec{c.cjkFont, 9}));
    EXPECT_EQ(form.ok.Font(), (FontSpec{c.cjkFont, 10.5, true}));
    EXPECT_EQ(form.updown.Font(), (FontSpec{c.cjkFont, 9}));  // takes the form's
    EXPECT_EQ(form.text.Font(), (FontSpec{"Liberation Sans", 9}));
    EXPECT_EQ(form.option.Font(), (FontSpec{"Liberation Sans", 9}));
    // The design fonts have to survive the call, because a later language change starts from them
    // again.
    EXPECT_EQ(form.label.DesignFont(), (FontSpec{"宋体", 9}));
    EXPECT_EQ(form.text.DesignFont(), (FontSpec{"Arial", 9}));
    EXPECT_EQ(form.DesignFont(), (FontSpec{"宋体", 9}));
  }
}

// After the first call label shows DejaVu Sans. A second call that started from this font instead
// of 宋体 would not know that it stands for a CJK design, so the expected result depends on the
// design font being kept.
TEST(FrmResLoaderTest, SwitchingLanguageStartsFromDesign) {
  SampleForm form;
  platform::Form* formRef = &form;
  bool flag = false;
  FrmResLoader loader;
  loader.SetFrmFont(formRef, "en", flag);
  loader.SetFrmFont(formRef, "cht", flag);
  EXPECT_EQ(form.label.Font(), (FontSpec{"Noto Sans CJK TC", 9}));
  EXPECT_EQ(form.text.Font(), (FontSpec{"Liberation Sans", 9}));
}

TEST(FrmResLoaderTest, CaptionsTranslatedFromCatalogs) {
  struct Case {
    const char* language;
    const char* formCaption;
    const char* label;
    const char* ok;
  };
  const Case cases[] = {
      {"en", "Accounting Periods", "Start year:", "&OK"},
      {"cht", "會計期間", "啟用會計年度：", "確認(&O)"},
      {"chs", "会计期间", "启用会计年度：", "确认(&O)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    SampleForm form;
    platform::Form* formRef = &form;
    std::shared_ptr<platform::Component> other;
    auto list = FrmResLoader().LoadFrmResStrings(formRef, c.language, "", "VexaBase", other);

    EXPECT_EQ(form.Caption(), c.formCaption);
    EXPECT_EQ(form.label.Caption(), c.label);
    EXPECT_EQ(form.ok.Caption(), c.ok);
    EXPECT_EQ(form.option.Caption(), "12");
    EXPECT_EQ(form.other.Caption(), " 未翻译的标题 ");  // no translation: as designed

    ASSERT_TRUE(list);
    EXPECT_EQ(list->LBound(), 0);
    // The captions are designed in chs, so nothing is replaced and the list is empty but not null.
    // Its bounds are then 0 and -1, and a loop from one to the other runs zero times.
    if (std::string(c.language) == "chs") {
      EXPECT_EQ(list->UBound(), -1);
    } else {
      ASSERT_EQ(list->UBound(), 3);  // form, label, option, button
      EXPECT_EQ(list->Item(0).ToText(), "会计期间");
      EXPECT_EQ(list->Item(3).ToText(), "确认(&O)");
    }
    // Tries one index below and one above the bounds: -1 and 4 for the list of four, -1 and 0 for
    // the empty one. ADD_FAILURE is reached only if Item returns normally.
    for (int32_t outside : {list->LBound() - 1, list->UBound() + 1}) {
      try {
        list->Item(outside);
        ADD_FAILURE() << "no error for " << outside;
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.Number(), platform::kErrSubscript);
      }
    }
  }
}

TEST(FrmResLoaderTest, UnusableCatalogFailsBeforeAnyCaptionChanges) {
  // Both languages use the same form, so a caption changed by the first failing call would still
  // show after the second.
  SampleForm form;
  platform::Form* formRef = &form;
  std::shared_ptr<platform::Component> other;
  for (const char* language : {"de", ""}) {
    SCOPED_TRACE(language);
    try {
      FrmResLoader().LoadFrmResStrings(formRef, language, "", "VexaBase", other);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), platform::kErrResourceMissing);
    }
    EXPECT_EQ(form.Caption(), "会计期间");
    EXPECT_EQ(form.label.Caption(), "启用会计年度：");
  }
}

// Both entry points must report a null form as an error. Only the type of the exception is
// asserted here, not its number.
TEST(FrmResLoaderTest, NoFormIsAnInvalidCall) {
  platform::Form* none = nullptr;
  bool flag = false;
  std::shared_ptr<platform::Component> other;
  FrmResLoader loader;
  EXPECT_THROW(loader.SetFrmFont(none, "en", flag), platform::Error);
  EXPECT_THROW(loader.LoadFrmResStrings(none, "en", "", "VexaBase", other), platform::Error);
}

}  // namespace
}  // namespace ostrel::host
