// Validation of the shown year's start dates and the commit of the periods:
// the period updater prepares the work table, the module checks of a closed
// ledger may refuse, and one transaction replaces t_PeriodDate.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/dialect.h"
#include "contracts/host_component_interfaces.h"
#include "contracts/save_scope.h"
#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/check_answers.h"
#include "periods/save_plan.h"
#include "periods/start_edit.h"
#include "periods/validation.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace ostrel::dialog {

namespace {

using localisation::DescribeError;
using localisation::FormatResString;
using localisation::GetResString;
using platform::Variant;

// The start dates of the year shown as the engine judges them
// (periods/validation.h): the message to show, empty when they pass, and in
// refusedRow the grid row of the period it names (0 for none).
std::string CheckStartDates(const periods::ShownYear& year, int32_t& refusedRow) {
  year.Period(1);  // a year without periods fails, as for its first period
  const std::optional<periods::StartDateProblem> problem = periods::CheckStartDates(year.Starts());
  if (!problem) return {};
  if (problem->kind == periods::StartDateProblem::Kind::PastAYear) return GetResString("期间日期总和不能超过一年!");
  const int32_t period = problem->period;
  refusedRow = RowOfPeriod(period);
  return GetResString("第") + year.Period(period).number.ToText() + GetResString("期日期不能早于第") +
         year.Period(period - 1).number.ToText() + GetResString("期日期!");
}

// A refusal worded for the person (periods::RefusalOf decides which text).
std::string RefusalText(const Variant& message, const char* label) {
  const periods::CheckRefusal refusal = periods::RefusalOf(message);
  if (!refusal.namesModule) return refusal.text;
  return FormatResString("以下模块不允许修改会计期间：%1", {Variant(label)});
}

// A check that answers no result object has not allowed the change.
std::shared_ptr<contracts::ICheckResult> Answered(std::shared_ptr<contracts::ICheckResult> result) {
  if (!result) throw platform::Error(platform::kErrInvalidCall, GetResString("模块检查没有返回结果"), "frmFiscal");
  return result;
}

// Asks the modules of a closed ledger in turn, stopping at the first refusal.
// Answers the refusal text, empty when all three allow the change. A check
// that cannot be created or asked refuses too: the text is the error's
// description followed by the check's label. The checks receive the edit
// record's dates by reference, as the design has them: what a check writes
// there stays in the record.
std::string AskModuleChecks(std::string& sToParse, double selectedYear, periods::EditRecord& record) {
  const char* label = "";
  try {
    const std::pair<periods::ModuleCheck, const char*> resultChecks[] = {
        {periods::kGlDataCheck, contracts::kProgIdGlDataCheck}, {periods::kFaCardCheck, contracts::kProgIdFaCardCheck}};
    for (const auto& [module, progId] : resultChecks) {
      label = module.label;
      auto check = platform::CreateObject<contracts::IModifyPeriodCheck>(progId);
      std::shared_ptr<contracts::ICheckResult> r = Answered(check->CanModifyPeriod(sToParse, "PeriodDate"));
      check.reset();
      if (periods::CheckRefuses(r->GetValue(module.flagKey, Variant(false)))) {
        return RefusalText(r->GetValue("MsgInfo", Variant("")), label);
      }
    }
    label = periods::kArpAmountCheck.label;
    auto check = platform::CreateObject<contracts::IArpAmountCheck>(contracts::kProgIdArpAmountCheck);
    std::string message;
    // The check is told m_lChangedRow - 1, the grid row of the recorded period
    // less one: the period, and -1 while no edit is recorded.
    const int32_t changedRow = record.period == 0 ? 0 : RowOfPeriod(record.period);
    const Variant ok = check->IsCanChangePeriod(sToParse, message, selectedYear, changedRow - 1, record.oldBegin,
                                                record.oldEnd, record.newBegin, record.newEnd);
    if (periods::CheckRefuses(ok)) return RefusalText(Variant(message), label);
    return {};
  } catch (const platform::Error& e) {
    return DescribeError(e) + label;
  }
}

}  // namespace

// The updater's overlap refusal worded for the person, from the parts of its
// description (periods::ReadOverlapDescription); a description of another
// form is shown as it is.
std::string frmFiscal::OverlapMessage(const platform::Error& e, double year) {
  const std::optional<periods::OverlapParts> parts = periods::ReadOverlapDescription(e.Description());
  if (!parts) return e.Description();
  const std::vector<Variant> values{Variant(year), Variant(parts->ownDate), Variant(parts->otherYear),
                                    Variant(parts->otherDate)};
  if (periods::OverlapOf(e.Number()) == periods::OverlapSide::Previous) {
    return FormatResString("%1年第一期开始时间(%2)必须晚于%3年最后一期结束时间(%4)！", values);
  }
  return FormatResString("%1年最后一期结束时间(%2)必须早于%3年第一期开始时间(%4)！", values);
}

bool frmFiscal::IsOverlapRefusal(const platform::Error& e) {
  return periods::OverlapOf(e.Number()).has_value();
}

std::string frmFiscal::ValidateAndCommit() {
  // One handler: every failure outside the module checks becomes the message.
  // It runs inside SavePro's transaction, whose rollback removes the work
  // table the updater may have left after a refusal or failure.
  double selectedYear = 0;
  m_lRefusedRow = 0;
  try {
    if (periods::StartsAreValidated(m_bClosed, chkMonth.Value() != 0)) {
      std::string invalid = CheckStartDates(m_shownYear, m_lRefusedRow);
      if (!invalid.empty()) return invalid;
    }

    std::string list = GetPeriodDates(false);
    selectedYear = platform::LeadingNumber(tvwPeriod.Tag());
    if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "数据库连接未打开", "frmFiscal");
    {
      auto updater = platform::CreateObject<contracts::IPeriodUpdater>(contracts::kProgIdPeriodUpdater);
      updater->ModifyPeriodDate(m_strConnectString, selectedYear, list);
    }

    if (m_bClosed) {
      periods::EditRecord record = CurrentEditRecord();
      std::string refusal = AskModuleChecks(m_sToParse, selectedYear, record);
      SetEditRecord(record);
      // The save's rollback takes the work table back with the rest.
      if (!refusal.empty()) return refusal;
    }

    // Converted strictly: the start year goes into the batch as a number.
    const int32_t startYear = platform::ToInt32(txtCurYear.Text());
    m_cnConnection->ExecuteBatch(m_cnConnection->GetDialect().ReplacePeriodsFromWorkTable(startYear));
    // Only periods that were written count as saved.
    m_shownYear.MarkSaved();
    return {};
  } catch (const platform::Error& e) {
    if (e.Number() == platform::kErrUpdaterRefusal) {
      m_lRefusedRow = RowOfPeriod(1);
      return FormatResString("%1年第一期开始时间(%2)不能早于前一年最后一期(%3)！",
                             {Variant(selectedYear), Variant(platform::DateToText(m_shownYear.Period(1).start)),
                              Variant(DescribeError(e))});
    }
    if (IsOverlapRefusal(e)) return OverlapMessage(e, selectedYear);
    if (e.Number() == contracts::kErrLockTimeout) return GetResString("该账套正由其他用户保存，请稍后再试。");
    return DescribeError(e);
  }
}

}  // namespace ostrel::dialog
