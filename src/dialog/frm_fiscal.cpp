// frmFiscal's construction, its window and controls, the lifecycle handlers
// (Load, Activate, Unload), OK and Close, and the profile reader.
#include "dialog/frm_fiscal.h"

#include <memory>
#include <optional>
#include <string>

#include "contracts/period_store.h"
#include "contracts/save_scope.h"
#include "localisation/mdl_language.h"
#include "periods/save_plan.h"
#include "periods/start_year_boxes.h"
#include "periods/start_year_entry.h"
#include "platform/error.h"
#include "platform/ui_backend.h"

namespace ostrel::dialog {

namespace {

using localisation::DescribeError;
using localisation::GetResString;
using platform::FontSpec;
using platform::Geometry;

const FontSpec kSongTi{"宋体", 9.0, false};
const FontSpec kArial{"Arial", 9.0, false};

void Design(platform::Control& control, Geometry place, const FontSpec* font) {
  control.SetPlace(place);
  if (font != nullptr) control.SetDesignFont(*font);
}

}  // namespace

frmFiscal::frmFiscal() : platform::Form("frmFiscal") {
  SetCaption("会计期间");
  SetClientSize(7575, 6075);
  SetBorderStyle(platform::FormBorderStyle::FixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  SetStartUpPosition(platform::FormStartUpPosition::CenterOwner);
  SetIconKey("frmFiscal");
  SetDesignFont(kSongTi);

  Label7.SetCaption("启用会计年度：");
  Design(Label7, {200, 180, 1260, 180}, &kSongTi);
  Label7.SetAutoSize(true);

  txtCurYear.SetText("1900");
  Design(txtCurYear, {1560, 120, 1095, 330}, &kArial);
  txtCurYear.SetLocked(true);

  Design(udCurYear, {2655, 120, 240, 270}, nullptr);
  udCurYear.SetMin(1900);
  udCurYear.SetMax(2100);
  udCurYear.SetIncrement(1);

  Label8.SetCaption("启用会计期间：");
  Design(Label8, {3360, 180, 1260, 180}, &kSongTi);
  Label8.SetAutoSize(true);

  txtCurPeriod.SetText("1");
  Design(txtCurPeriod, {4680, 120, 1080, 330}, &kArial);
  txtCurPeriod.SetLocked(true);

  Design(udCurPeriod, {5760, 120, 240, 285}, nullptr);
  udCurPeriod.SetMin(1);
  udCurPeriod.SetMax(12);
  udCurPeriod.SetIncrement(1);

  Design(Frame1_0, {0, 600, 7815, 30}, nullptr);

  Label2.SetCaption("会计年度");
  Design(Label2, {200, 720, 2535, 255}, &kSongTi);

  chkMonth.SetCaption("自然年度会计期间");
  Design(chkMonth, {2880, 720, 1935, 255}, &kSongTi);
  chkMonth.SetCaptionOnLeft(true);

  Label1.SetCaption("会计期间数");
  Design(Label1, {5040, 720, 900, 180}, &kSongTi);
  Label1.SetAutoSize(true);

  opt12.SetCaption("12");
  Design(opt12, {6120, 720, 615, 255}, &kArial);
  opt13.SetCaption("13");
  Design(opt13, {6840, 720, 615, 255}, &kArial);

  Design(tvwPeriod, {120, 1080, 2535, 4335}, &kSongTi);
  ilCompany.Add("Closed");
  ilCompany.Add("All");
  ilCompany.Add("Open");
  tvwPeriod.SetImages(&ilCompany);

  Design(qr, {2880, 1080, 4575, 4335}, &kSongTi);

  Design(Frame1_1, {0, 5520, 7935, 30}, nullptr);

  cmdOK.SetCaption("确认(&O)");
  Design(cmdOK, {5160, 5640, 1095, 315}, &kSongTi);
  cmdOK.SetDefault(true);
  cmdCancel.SetCaption("关闭(&C)");
  Design(cmdCancel, {6360, 5640, 1095, 315}, &kSongTi);
  cmdCancel.SetCancel(true);

  // Focus order first; the labels and rules, which never take the focus,
  // follow so that the form's resources reach their captions too.
  AddControl(txtCurYear);
  AddControl(udCurYear);
  AddControl(txtCurPeriod);
  AddControl(udCurPeriod);
  AddControl(chkMonth);
  AddControl(opt12);
  AddControl(opt13);
  AddControl(tvwPeriod);
  AddControl(qr);
  AddControl(cmdOK);
  AddControl(cmdCancel);
  AddControl(Label7);
  AddControl(Label8);
  AddControl(Label2);
  AddControl(Label1);
  AddControl(Frame1_0);
  AddControl(Frame1_1);

  udCurYear.Change = [this] { udCurYear_Change(); };
  // The start period's step changes no cell; it ends an open edit all the
  // same, as every other control does, so that no edit stays open unseen
  // behind the arrows, which take no focus.
  udCurPeriod.Change = [this] { FinishOpenEdit(); };
  opt12.Click = [this] { opt12_Click(); };
  opt13.Click = [this] { opt13_Click(); };
  chkMonth.Click = [this] { chkMonth_Click(); };
  qr.CellEvent = [this](int32_t code, int32_t row, int32_t col, int32_t source) {
    qr_CellEvent(code, row, col, source);
  };
  qr.CellToolTip = [this](int32_t row, int32_t) { return PeriodToolTip(row); };
  qr.HoldsUnsavedDates = [this] { return HasUnsavedDates(); };
  qr.EditDropped = [this](int32_t row, int32_t, const std::string& typed) { TellDroppedEdit(row, typed); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  // A person's click on a node has no caller that could report a failed load;
  // the dialog's own calls of the handler (activation, refresh) report or pass
  // over failures as they choose.
  tvwPeriod.NodeClick = [this](platform::TreeNode& Node) {
    try {
      tvwPeriod_NodeClick(Node);
    } catch (const platform::Error& error) {
      ShowFailure(error);
    }
  };
}

frmFiscal::~frmFiscal() = default;

void frmFiscal::ShowWarning(const std::string& text) {
  platform::Ui().MessageBox(text, GetResString("Quorin提示"), platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

// In the person's language; a lock wait that ran out is the one busy message.
void frmFiscal::ShowFailure(const platform::Error& error) {
  ShowWarning(DescribeError(error));
}

bool frmFiscal::AskToSave() {
  return platform::Ui().MessageBox(GetResString("是否保存修改？"), GetResString("Quorin提示"),
                                   platform::MsgButtons::YesNo,
                                   platform::MsgIcon::Question) == platform::MsgAnswer::Yes;
}

// Skip: every failure answers the empty string, and never a value left over
// from an earlier query. A lock wait that ran out is the exception: the entry
// is then unknown, not missing, and a default in its place (the current year
// as start year, an open ledger) would be shown and could be saved.
std::string frmFiscal::GetProfile(const std::string& category, const std::string& Key) {
  m_rsRecords.reset();
  if (!m_cnConnection) return {};
  std::optional<platform::Variant> value;
  try {
    // The checker reads the entry by the same statement, so that both take
    // the same row of duplicates.
    value = contracts::PeriodStore(*m_cnConnection).ProfileValue(category, Key);
  } catch (const platform::Error& error) {
    if (error.Number() == contracts::kErrLockTimeout) throw;
    return {};
  }
  try {
    if (!value || value->IsNull()) return {};
    return value->ToText();
  } catch (const platform::Error&) {
    return {};
  }
}

void frmFiscal::Form_Load() {
  localisation::LoadFormResources(*this, nullptr);
}

// Skip: each step that fails is passed over, except a lock wait that ran out:
// the dialog cannot show what it could not read, so the person is told the
// account set is busy and the dialog closes. Runs once: a later activation
// would reset the start year and period from the profile behind the person's
// back and leave the boxes out of step with the tree.
void frmFiscal::Form_Activate() {
  if (m_bActivated) return;
  m_bActivated = true;
  try {
    ActivateFromProfile();
  } catch (const platform::Error& error) {
    if (error.Number() != contracts::kErrLockTimeout) throw;
    ShowFailure(error);
    Unload();
  }
}

void frmFiscal::ActivateFromProfile() {
  // Before the reads below, like a year's periods before its load. A lock
  // wait that ran out ends the activation here, as it would at the first
  // read below after a second wait.
  try {
    if (m_cnConnection) m_saveBaseline.NoteProfile(*m_cnConnection);
  } catch (const platform::Error& error) {
    if (error.Number() == contracts::kErrLockTimeout) throw;
  }
  m_bClosed = periods::LedgerIsClosed(GetProfile("GL", "Closed"));
  txtCurYear.SetEnabled(!m_bClosed);
  udCurYear.SetEnabled(!m_bClosed);
  txtCurPeriod.SetEnabled(!m_bClosed);
  udCurPeriod.SetEnabled(!m_bClosed);
  SetLockedBoxTips();

  txtCurYear.SetText(periods::StartYearToShow(GetProfile("GL", "StartYear"), platform::Date::Today().Year()));
  txtCurYear.SetTag(txtCurYear.Text());
  m_strShownStartYear = txtCurYear.Text();

  const std::string key = txtCurYear.Text() + "a";
  try {
    tvwPeriod.Nodes().Item(key).EnsureVisible();
  } catch (const platform::Error&) {
  }
  try {
    tvwPeriod.Nodes().Item(key).SetSelected(true);
  } catch (const platform::Error&) {
  }
  try {
    tvwPeriod_NodeClick(tvwPeriod.Nodes().Item(key));
  } catch (const platform::Error& error) {
    if (error.Number() == contracts::kErrLockTimeout) throw;
  }
  if (tvwPeriod.SelectedOrNull() == nullptr) DisableLayoutWithoutYear();

  txtCurPeriod.SetText(periods::StartPeriodToShow(GetProfile("GL", "StartPeriod")));
  txtCurPeriod.SetTag(txtCurPeriod.Text());
}

void frmFiscal::Form_Unload() {
  m_rsRecords.reset();
  m_cnConnection.reset();
}

// One handler: a failure that leaves the save is shown to the person, and the
// dialog stays open with the edits in place.
void frmFiscal::cmdOK_Click() {
  try {
    qr.Editor().CommitEdit(true);
    if (SavePro()) Unload();
  } catch (const platform::Error& error) {
    ShowFailure(error);
  }
}

// The open cell edit is deliberately not finished before the comparison; the
// dialog closes whatever the answer and whatever OK achieved.
void frmFiscal::cmdCancel_Click() {
  const bool changed = periods::SettingsChanged(
      HasUnsavedDates(), {txtCurYear.Text(), txtCurYear.Tag(), txtCurPeriod.Text(), txtCurPeriod.Tag()});
  if (changed && AskToSave()) cmdOK_Click();
  Unload();
}

}  // namespace ostrel::dialog
