/*
 * Proves what LoadFormResources and ApplyFormFont ask of the form resource loader, in which order,
 * and what happens when it fails or is absent. Each test installs fakes through LanguageTest,
 * loads a form and compares the shared log and creation counts. The host language has to be
 * installed before the first load, because it is asked once and then remembered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_components.h"
#include "localisation/mdl_language.h"
#include "platform/form.h"

namespace ostrel::localisation::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using FormResourcesTest = LanguageTest;

TEST_F(FormResourcesTest, FontFirstWithFlagFalseThenStringsInEveryLanguage) {
  for (const char* language : {"chs", "en", "cht"}) {
    SCOPED_TRACE(language);
    // Each round needs all three resets: the remembered language would otherwise stay "chs", and
    // log and counts would carry over from the round before.
    ResetForTests();
    log.clear();
    created.clear();
    HostLanguage(language);
    FrmResLoader();
    platform::Form form("frmFiscal");
    std::shared_ptr<platform::Component> nothing;

    LoadFormResources(form, nothing);
    LoadFormResources(form, nothing);  // the dialog loaded again
    const std::string lang = language;
    // The empty field before VexaBase is the resource directory, which is passed as an empty
    // string.
    EXPECT_THAT(log, ElementsAre("SetFrmFont(frmFiscal," + lang + ",False)",
                                 "LoadFrmResStrings(frmFiscal," + lang + ",,VexaBase,Nothing)",
                                 "SetFrmFont(frmFiscal," + lang + ",False)",
                                 "LoadFrmResStrings(frmFiscal," + lang + ",,VexaBase,Nothing)"));
    EXPECT_EQ(created[contracts::kProgIdFrmResLoader], 1);
    EXPECT_EQ(created[contracts::kProgIdLangInfo], 1);
  }
}

TEST_F(FormResourcesTest, FailingSetFrmFontDoesNotStopTheStrings) {
  HostLanguage("en");
  FakeFrmResLoader& loader = FrmResLoader();
  loader.failSetFrmFont = true;
  // The second log entry proves that the font error was swallowed; reaching the check at all
  // proves the same for the strings error, which is not even a platform::Error.
  loader.failLoadFrmResStrings = true;  // and nothing of that reaches the dialog either
  platform::Form form("frmFiscal");
  std::shared_ptr<platform::Component> nothing;

  LoadFormResources(form, nothing);
  EXPECT_THAT(log, ElementsAre("SetFrmFont(frmFiscal,en,False)", "LoadFrmResStrings(frmFiscal,en,,VexaBase,Nothing)"));
}

TEST_F(FormResourcesTest, ApplyFormFontPassesTheCallersFlag) {
  HostLanguage("cht");
  FrmResLoader();
  platform::Form form("frmFiscal");
  bool flag = true;
  ApplyFormFont(form, flag);
  EXPECT_THAT(log, ElementsAre("SetFrmFont(frmFiscal,cht,True)"));
}

TEST_F(FormResourcesTest, MissingLoaderIsTriedOncePerOperationAndAgainNextLoad) {
  HostLanguage("en");
  CountMissing(contracts::kProgIdFrmResLoader);
  platform::Form form("frmFiscal");
  form.SetCaption("会计期间");
  std::shared_ptr<platform::Component> nothing;

  LoadFormResources(form, nothing);
  // One attempt for the font and one for the strings. The next load makes it 4, and the direct
  // GetFrmResLoader call below makes it 5.
  EXPECT_EQ(created[contracts::kProgIdFrmResLoader], 2);
  LoadFormResources(form, nothing);
  EXPECT_EQ(created[contracts::kProgIdFrmResLoader], 4);
  EXPECT_EQ(GetFrmResLoader(), nullptr);
  EXPECT_EQ(created[contracts::kProgIdFrmResLoader], 5);
  EXPECT_EQ(form.Caption(), "会计期间");
  EXPECT_THAT(log, IsEmpty());

  // Once the host provides it, the next load uses it and keeps it.
  FrmResLoader();
  LoadFormResources(form, nothing);
  LoadFormResources(form, nothing);
  // The count continues from 5: the first of these two loads creates the loader and the second
  // reuses it.
  EXPECT_EQ(created[contracts::kProgIdFrmResLoader], 6);
}

}  // namespace
}  // namespace ostrel::localisation::testing
