#include "dialog_fixture.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "contracts/account_set_reader.h"
#include "host/host_components.h"
#include "host/lang_info.h"
#include "host/language_components.h"
#include "host/period_updater.h"
#include "host/po_catalog.h"
#include "host/res_loader.h"
#include "localisation/mdl_language.h"
#include "platform/date.h"
#include "platform/text.h"

namespace ostrel::testing {

// The record is made before the call is passed on: both strings are references the real updater
// may change, and a call that throws is still recorded.
void UpdaterSpy::ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) {
  m_calls->push_back({"ModifyPeriodDate", connectString, year, periodDates});
  host::PeriodUpdater().ModifyPeriodDate(connectString, year, periodDates);
}

void UpdaterSpy::AddDate(std::string& connectString, int32_t& year) {
  m_calls->push_back({"AddDate", connectString, static_cast<double>(year), {}});
  host::PeriodUpdater().AddDate(connectString, year);
}

DialogFixture::DialogFixture() {
  // Registered inside the override, which puts the registry back afterwards.
  host::RegisterHostComponents();
  host::RegisterLanguageComponents();
  host::SetHostLanguage("chs");
  localisation::ResetForTests();
}

DialogFixture::~DialogFixture() {
  // Members die in reverse order of declaration, so without these resets m_registry and m_scopedUi
  // would be gone before the form. Here the form is destroyed while both overrides still hold, and
  // before its account set.
  form.reset();
  set.reset();
  host::SetHostLanguage("");
  localisation::ResetForTests();
}

void DialogFixture::TearDown() {
  if (form && set && form->m_bSaveSet && !m_skipInvariants) ExpectInvariantsHold();
  // Every box and notation of the dialog has the one title, in whichever
  // language the test gave the host (it may have put it back by now).
  static const std::set<std::string> titles = [] {
    std::set<std::string> texts{"Quorin提示"};
    for (const char* language : {"en", "cht"}) {
      const auto catalog = host::PoCatalog::Load(host::FindResourceDirectory() + "/" + language + "/VexaBase.po");
      if (const std::optional<std::string> text = catalog->Find("", "Quorin提示")) texts.insert(*text);
    }
    return texts;
  }();
  for (const auto& shown : {ui.MessageBoxes(), ui.Notations()}) {
    for (const platform::UiEvent& box : shown) EXPECT_TRUE(titles.contains(box.title)) << box.title << ": " << box.text;
  }
  EXPECT_TRUE(ui.Unanswered().empty()) << "unanswered: " << ui.Unanswered().front();
  EXPECT_EQ(ui.PendingAnswers(), 0u) << "a question the test expected was not asked";
}

void DialogFixture::Start(contracts::Engine engine) {
  // A baseline from the previous account set would hide the same findings in the new one.
  m_findingsAtOpen.clear();
  form.reset();
  set = TestAccountSet::Create(engine);
  form = std::make_unique<dialog::frmFiscal>();
  form->m_sToParse = set->Context();
  form->m_strConnectString = set->ConnectString();
}

void DialogFixture::StartWithoutSchema(contracts::Engine engine) {
  form.reset();
  set = TestAccountSet::Create(engine, false);
  form = std::make_unique<dialog::frmFiscal>();
  form->m_sToParse = set->Context();
  form->m_strConnectString = set->ConnectString();
}

const std::vector<UpdaterCallRecord>& DialogFixture::SpyOnUpdater() {
  m_updaterCalls = std::make_shared<std::vector<UpdaterCallRecord>>();
  // The factory captures the shared pointer rather than the fixture, so all spies it creates
  // append to the one vector returned here.
  auto calls = m_updaterCalls;
  m_registry.Register(contracts::kProgIdPeriodUpdater, [calls] { return std::make_shared<UpdaterSpy>(calls); });
  return *m_updaterCalls;
}

const std::vector<std::string>& DialogFixture::RecordHandlers() {
  // Each wrapper keeps the previous handler as `inner` and notes the name before running it, which
  // puts an outer handler ahead of those it triggers. Only the current form is wrapped: call this
  // after Start, and again after another Start. A second call on the same form would record each
  // run twice.
  auto wrap = [this](std::function<void()>& handler, const char* name) {
    handler = [this, name, inner = handler] {
      m_handlerRuns.emplace_back(name);
      if (inner) inner();
    };
  };
  wrap(form->chkMonth.Click, "chkMonth");
  wrap(form->opt12.Click, "opt12");
  wrap(form->opt13.Click, "opt13");
  form->tvwPeriod.NodeClick = [this, inner = form->tvwPeriod.NodeClick](platform::TreeNode& node) {
    m_handlerRuns.push_back("NodeClick:" + node.Key());
    if (inner) inner(node);
  };
  return m_handlerRuns;
}

bool DialogFixture::Open() {
  // An account set the checker cannot read (no period table) can take no
  // save either.
  m_findingsAtOpen.clear();
  try {
    // When this throws platform::Error the baseline stays empty, so a later check counts every
    // finding as new.
    if (!m_skipInvariants) m_findingsAtOpen = Findings();
  } catch (const platform::Error&) {
  }
  if (!form->RefreshPeriodDate(0, 0)) return false;
  form->Activate();
  return true;
}

bool DialogFixture::ClickNode(const std::string& key) {
  return form->tvwPeriod.UserClickNode(key);
}

void DialogFixture::SpinYear(int steps) {
  // At most one loop runs: -2 skips this one and clicks down twice, and 0 clicks nothing.
  for (; steps > 0; --steps) form->udCurYear.UserClickUp();
  for (; steps < 0; ++steps) form->udCurYear.UserClickDown();
}

void DialogFixture::SpinPeriod(int steps) {
  for (; steps > 0; --steps) form->udCurPeriod.UserClickUp();
  for (; steps < 0; ++steps) form->udCurPeriod.UserClickDown();
}

bool DialogFixture::ClickCheck() {
  return form->chkMonth.UserClick();
}
bool DialogFixture::ClickOpt12() {
  return form->opt12.UserClick();
}
bool DialogFixture::ClickOpt13() {
  return form->opt13.UserClick();
}
bool DialogFixture::ClickOK() {
  return form->cmdOK.UserClick();
}
bool DialogFixture::ClickClose() {
  return form->cmdCancel.UserClick();
}

bool DialogFixture::EditCell(int row, const std::string& text) {
  // Row 1 holds the headings, so period p is in row p + 1: row 4 edits period 3. True means the
  // edit took place, not that the dialog accepted the date.
  if (!form->qr.BeginEdit(row, 2)) return false;
  form->qr.TypeText(text);
  form->qr.EndEdit();
  return true;
}

bool DialogFixture::TypeIntoCell(int row, const std::string& text) {
  if (!form->qr.BeginEdit(row, 2)) return false;
  form->qr.TypeText(text);
  return true;
}

std::vector<std::string> DialogFixture::GridDates() {
  std::vector<std::string> dates;
  for (int32_t r = 2; r <= form->qr.RowCount(); ++r) dates.push_back(form->qr.Cell(r, 2).CellText());
  return dates;
}

std::vector<std::string> DialogFixture::TreeYears() {
  std::vector<std::string> years;
  auto& nodes = form->tvwPeriod.Nodes();
  for (int i = 1; i <= nodes.Count(); ++i) {
    // Nodes count from 1, and only those below another node are years; top-level nodes are
    // skipped.
    if (nodes.Item(i).Parent() != nullptr) years.push_back(nodes.Item(i).Text());
  }
  return years;
}

std::vector<bool> DialogFixture::LockedCells() {
  std::vector<bool> locked;
  for (int32_t r = 2; r <= form->qr.RowCount(); ++r) locked.push_back(form->qr.Cell(r, 2).CellLocked());
  return locked;
}

std::vector<std::string> DialogFixture::MessageTexts() const {
  std::vector<std::string> texts;
  for (const platform::UiEvent& event : ui.MessageBoxes()) texts.push_back(event.text);
  return texts;
}

std::string DialogFixture::SelectedKey() {
  platform::TreeNode* node = form->tvwPeriod.SelectedOrNull();
  return node != nullptr ? node->Key() : std::string();
}

std::vector<int> DialogFixture::StoredYears() {
  return set->StoredYears();
}

std::vector<std::string> DialogFixture::StoredStarts(int year) {
  return set->StoredStarts(year);
}

std::vector<periods::Finding> DialogFixture::Findings() {
  return periods::CheckAccountSet(contracts::ReadAccountSetState(*set->Open()));
}

void DialogFixture::ExpectInvariantsHold() {
  std::vector<periods::Finding> added;
  for (const periods::Finding& finding : Findings()) {
    // Compares by equality: with A at opening and A and B now, only B is reported. A finding that
    // has gone since is no failure.
    if (std::find(m_findingsAtOpen.begin(), m_findingsAtOpen.end(), finding) == m_findingsAtOpen.end()) {
      added.push_back(finding);
    }
  }
  EXPECT_TRUE(added.empty()) << "the account set breaks its invariants:\n" << periods::Describe(added);
}

int DialogFixture::CurrentYear() {
  return platform::Date::Today().Year();
}

// Covers tests of DialogEngineTest itself; a derived suite such as JournalTest needs its own
// instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, DialogEngineTest, ::testing::ValuesIn(AllEngines()), EngineParamName);

}  // namespace ostrel::testing
