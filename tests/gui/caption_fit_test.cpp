// Every caption of the dialog fits its control at the font the form gives it,
// in every language: the front end shrinks a caption that does not fit, and a
// shrunk caption reads as a fault of the translation.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "fiscal_view_fixture.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"

namespace ostrel::gui::testing {
namespace {

class CaptionFitTest : public FiscalViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CaptionFitTest, NoCaptionIsShrunkToFit) {
  host::SetHostLanguage(GetParam());
  localisation::ResetForTests();
  Open();
  int checked = 0;
  for (platform::Control* control : form->Controls()) {
    if (!control->HasCaption() || control->Caption().empty()) continue;
    QWidget* widget = view->findChild<QWidget*>(QString::fromStdString(control->Name()));
    if (qobject_cast<QLabel*>(widget) == nullptr && qobject_cast<QAbstractButton*>(widget) == nullptr) continue;
    SCOPED_TRACE(control->Name() + " \"" + control->Caption() + "\"");
    ++checked;
    EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), control->Font().size);
  }
  EXPECT_GE(checked, 8);  // the labels, the check box, the options and the buttons
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionFitTest, ::testing::Values("chs", "en", "cht"));

}  // namespace
}  // namespace ostrel::gui::testing
