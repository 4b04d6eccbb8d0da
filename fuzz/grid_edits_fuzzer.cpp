// A person's edits of the period grid through the real dialog: any sequence
// of edits, layout clicks and commits never crashes; a typed text that is no
// date changes no cell; every start date the grid shows stays a date.
//
// One SQLite account set (the calendar year 2009, the ledger open) is made
// when the fuzzer starts; each input opens a fresh dialog over it. Nothing is
// saved, so every input starts from the same account set.
//
// Input: a sequence of operations, each one byte of kind and its operands:
//   0: edit   row byte, length byte, that many bytes of text
//   1: type   the same, left open (the next operation ends it)
//   2: opt12  3: opt13  4: chkMonth  5: CommitEdit(true)  6: CommitEdit(false)
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contracts/account_schema.h"
#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "dialog/frm_fiscal.h"
#include "host/host_components.h"
#include "host/lang_info.h"
#include "host/language_components.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "platform/ui_backend.h"

namespace {

using ostrel::dialog::frmFiscal;
using ostrel::platform::TryTextToDate;

std::string g_connectString;
ostrel::platform::HeadlessUi* g_ui = nullptr;

void RemoveFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string MakeAccountSet() {
  std::string folder = (std::filesystem::temp_directory_path() / "ostrel-fuzz.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  static const std::string kept = folder;
  std::atexit([] { RemoveFolder(kept); });
  ostrel::contracts::ConnectionSettings settings;
  settings.dataSource = folder + "/account.db";
  const std::string connectString = ostrel::contracts::FormatConnectionString(settings);
  auto connection = ostrel::contracts::CreateAccountSet(connectString);
  std::vector<ostrel::contracts::Statement> statements;
  for (int period = 1; period <= 12; ++period) {
    using ostrel::platform::Date;
    statements.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                          {2009, period, ostrel::platform::DateToDbText(Date::FromYmd(2009, period, 1)),
                           ostrel::platform::DateToDbText(Date::FromYmd(2009, period + 1, 0))}});
  }
  statements.push_back(
      {"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('GL', 'StartYear', "
       "'2009', 0)",
       {}});
  connection->ExecuteBatch(statements);
  return connectString;
}

std::vector<std::string> Starts(frmFiscal& form) {
  std::vector<std::string> starts;
  for (int32_t r = 2; r <= form.qr.RowCount(); ++r) starts.push_back(form.qr.Cell(r, 2).CellText());
  return starts;
}

void CheckGrid(frmFiscal& form) {
  const int32_t rows = form.qr.RowCount();
  if (rows < 1 || rows > 14) std::abort();
  for (const std::string& start : Starts(form)) {
    if (!TryTextToDate(start)) std::abort();
  }
  // A period number, 0 for none: the grid's rows after its header.
  if (form.CurrentEditRecord().period < 0 || form.CurrentEditRecord().period > rows - 1) std::abort();
}

// One person's operation; a refused one (a locked cell, a disabled grid)
// changes nothing.
void Operate(frmFiscal& form, const uint8_t*& data, const uint8_t* end) {
  const uint8_t kind = *data++ % 7;
  if (kind <= 1) {
    if (end - data < 2) {
      data = end;
      return;
    }
    const int32_t row = 1 + *data++ % 15;
    const std::size_t wanted = *data++;
    const std::size_t length = std::min<std::size_t>(wanted, static_cast<std::size_t>(end - data));
    const std::string text(reinterpret_cast<const char*>(data), length);
    data += length;
    // Taken after BeginEdit, which first ends an edit still open.
    if (!form.qr.BeginEdit(row, 2)) return;
    const std::vector<std::string> before = Starts(form);
    form.qr.TypeText(text);
    if (kind == 1) return;
    form.qr.EndEdit();
    if (!TryTextToDate(text) && Starts(form) != before) std::abort();
    return;
  }
  switch (kind) {
    case 2:
      form.opt12.UserClick();
      break;
    case 3:
      form.opt13.UserClick();
      break;
    case 4:
      form.chkMonth.UserClick();
      break;
    case 5:
      form.qr.Editor().CommitEdit(true);
      break;
    default:
      form.qr.Editor().CommitEdit(false);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ostrel::host::RegisterHostComponents();
  ostrel::host::RegisterLanguageComponents();
  ostrel::host::SetHostLanguage("chs");
  static ostrel::platform::HeadlessUi ui;
  g_ui = &ui;
  ostrel::platform::SetUi(&ui);
  g_connectString = MakeAccountSet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_ui->ClearEvents();
  auto form = std::make_unique<frmFiscal>();
  form->m_strConnectString = g_connectString;
  form->m_sToParse = "ConnectString={" + g_connectString + "}";
  if (!form->RefreshPeriodDate(0, 0)) std::abort();
  form->Activate();
  if (form->qr.RowCount() != 13) std::abort();
  const uint8_t* end = data + size;
  while (data < end) {
    try {
      Operate(*form, data, end);
    } catch (const ostrel::platform::Error&) {
      // A documented failure of a handler reaches the person's action.
    } catch (const ostrel::platform::UnansweredMessageBox&) {
      // The dialog asked something; no person answers here.
    }
    if (!form->qr.IsEditing()) CheckGrid(*form);
  }
  form->Unload();
  return 0;
}
