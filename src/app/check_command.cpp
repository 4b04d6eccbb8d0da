#include "app/check_command.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "app/echo.h"
#include "app/json_text.h"
#include "app/launcher_texts.h"
#include "app/person_language.h"
#include "app/read_only_account_set.h"
#include "contracts/account_set_reader.h"
#include "contracts/dialect.h"
#include "localisation/finding_texts.h"
#include "periods/invariants.h"
#include "periods/year_gaps.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

struct CheckResult {
  std::string shownName;
  bool notSetUp = false;
  bool closed = false;  // rule 3 left out: a save does not write a closed ledger's entries
  std::vector<periods::Finding> findings;
  std::vector<periods::YearGap> gaps;
  ReadOnlyAccountSet::WorkTable workTable;
  std::optional<std::string> rolledBack;                  // the notice, when the opening rolled a hot journal back
  std::optional<contracts::ColumnNumbers> columnNumbers;  // set when ICBal is close to its engine's limit
};

// ICBal counts as close to the limit with nine tenths of its column numbers
// used: a save takes none, but whatever adds a column to ICBal would soon
// fail.
bool CloseToLimit(const contracts::ColumnNumbers& numbers) {
  return static_cast<int64_t>(numbers.used) * 10 >= static_cast<int64_t>(numbers.limit) * 9;
}

CheckResult Check(const std::string& connectString, const LauncherTexts& texts) {
  ReadOnlyAccountSet accountSet(connectString);
  CheckResult result;
  result.shownName = accountSet.ShownName();
  if (accountSet.RolledBackInterruptedSave()) result.rolledBack = RolledBackNotice(accountSet, texts);
  const periods::AccountSetState state = contracts::ReadAccountSetState(accountSet.Connection());
  // Before the work table's probe, whose miss ends a PostgreSQL transaction.
  contracts::Connection& connection = accountSet.Connection();
  const auto numbers = connection.GetDialect().BalanceColumnNumbers(connection);
  if (numbers && CloseToLimit(*numbers)) result.columnNumbers = numbers;
  result.workTable = accountSet.ProbeWorkTable();
  // A new account set holds neither periods nor ledger entries until the
  // dialog first opens on it; that is no breach of the rules, which judge
  // what a save leaves.
  const periods::LedgerEntries& ledger = state.ledger;
  result.notSetUp =
      state.periods.empty() && !ledger.startYear && !ledger.startPeriod && !ledger.periodCount && !ledger.periodDates;
  if (!result.notSetUp) result.findings = periods::CheckAccountSet(state);
  result.closed = ledger.IsClosed();
  result.gaps = periods::FindYearGaps(state.periods);
  return result;
}

std::string GapNotice(const periods::YearGap& gap, const LauncherTexts& texts) {
  return texts.FormatResString("提示：%1年与%2年之间的 %3 天（%4 至 %5）不属于任何会计期间；年度之间允许有间隔。",
                               {gap.yearBefore, gap.yearAfter, std::to_string(gap.days),
                                localisation::DateText(gap.first, texts), localisation::DateText(gap.last, texts)});
}

std::string WorkTableNotice(const ReadOnlyAccountSet::WorkTable& table, const LauncherTexts& texts) {
  return texts.FormatResString(
      "提示：账套中留有工作表 PeriodDate（%1 行），是一次未完成的保存留下的；下次保存会重建它，也可以删除它。",
      {std::to_string(table.rows)});
}

std::string ColumnNumbersNotice(const contracts::ColumnNumbers& numbers, const LauncherTexts& texts) {
  return texts.FormatResString(
      "提示：ICBal 已用去 %1 个列号，最多 %2 个（删除的列仍占列号）；保存不用列号，但加列可能失败，转储后恢复可收回。",
      {std::to_string(numbers.used), std::to_string(numbers.limit)});
}

std::string ClosedNotice(const LauncherTexts& texts) {
  return texts.GetResString("提示：总账已结账，总账设置不随保存改写，未与会计期间核对。");
}

std::string NotSetUpNotice(const LauncherTexts& texts) {
  return texts.GetResString("提示：账套还没有会计期间和总账设置；第一次打开“会计期间”对话框时会创建它们。");
}

void WriteReport(const CheckResult& result, const LauncherTexts& texts, std::ostream& out) {
  out << texts.FormatResString("账套 %1", {ShownText(result.shownName)}) << "\n";
  if (!result.findings.empty()) {
    out << texts.FormatResString("发现 %1 个问题：", {std::to_string(result.findings.size())}) << "\n";
  }
  int number = 0;
  for (const periods::Finding& finding : result.findings) {
    const localisation::FindingText text = localisation::TellFinding(finding, texts);
    // A finding quotes stored values, which another program may have written.
    out << texts.FormatResString(
               "%1. [规则 %2] %3",
               {std::to_string(++number), std::to_string(static_cast<int>(finding.rule)), ShownText(text.where)})
        << "\n";
    out << "   " << texts.FormatResString("问题：%1", {ShownText(text.what)}) << "\n";
    out << "   " << texts.FormatResString("处理：%1", {ShownText(text.todo)}) << "\n";
  }
  if (result.rolledBack) out << *result.rolledBack << "\n";
  if (result.notSetUp) out << NotSetUpNotice(texts) << "\n";
  if (result.closed) out << ClosedNotice(texts) << "\n";
  for (const periods::YearGap& gap : result.gaps) out << GapNotice(gap, texts) << "\n";
  if (result.workTable.exists) out << WorkTableNotice(result.workTable, texts) << "\n";
  if (result.columnNumbers) out << ColumnNumbersNotice(*result.columnNumbers, texts) << "\n";
  out << (result.findings.empty()
              ? texts.GetResString("账套一致。")
              : texts.FormatResString("账套有 %1 个问题。", {std::to_string(result.findings.size())}))
      << "\n";
}

// Going through the day number drops a time of day. A missing date becomes null, so the key stays
// in the object.
nlohmann::json OptionalDay(const std::optional<platform::Date>& date) {
  return date ? nlohmann::json(platform::DateToText(platform::Date::FromSerial(static_cast<double>(date->DayNumber()))))
              : nlohmann::json(nullptr);
}

nlohmann::json JsonReport(const CheckResult& result, const LauncherTexts& texts) {
  nlohmann::json findings = nlohmann::json::array();
  for (const periods::Finding& finding : result.findings) {
    const localisation::FindingText text = localisation::TellFinding(finding, texts);
    findings.push_back({{"rule", static_cast<int>(finding.rule)},
                        {"year", finding.year == 0 ? nlohmann::json(nullptr) : nlohmann::json(finding.year)},
                        {"period", finding.period == 0 ? nlohmann::json(nullptr) : nlohmann::json(finding.period)},
                        {"start", OptionalDay(finding.start)},
                        {"end", OptionalDay(finding.end)},
                        {"description", finding.what},
                        {"where", text.where},
                        {"what", text.what},
                        {"todo", text.todo}});
  }
  nlohmann::json notices = nlohmann::json::array();
  if (result.rolledBack) notices.push_back({{"kind", "interruptedSaveRolledBack"}, {"text", *result.rolledBack}});
  if (result.notSetUp) notices.push_back({{"kind", "notSetUp"}, {"text", NotSetUpNotice(texts)}});
  if (result.closed) notices.push_back({{"kind", "closedLedger"}, {"text", ClosedNotice(texts)}});
  for (const periods::YearGap& gap : result.gaps) {
    notices.push_back({{"kind", "gap"},
                       {"yearBefore", gap.yearBefore},
                       {"yearAfter", gap.yearAfter},
                       {"first", OptionalDay(gap.first)},
                       {"last", OptionalDay(gap.last)},
                       {"days", gap.days},
                       {"text", GapNotice(gap, texts)}});
  }
  if (result.workTable.exists) {
    notices.push_back({{"kind", "workTable"},
                       {"table", "PeriodDate"},
                       {"rows", result.workTable.rows},
                       {"text", WorkTableNotice(result.workTable, texts)}});
  }
  if (result.columnNumbers) {
    notices.push_back({{"kind", "columnNumbers"},
                       {"table", "ICBal"},
                       {"used", result.columnNumbers->used},
                       {"limit", result.columnNumbers->limit},
                       {"text", ColumnNumbersNotice(*result.columnNumbers, texts)}});
  }
  return {{"accountSet", result.shownName},
          {"checked", true},
          {"consistent", result.findings.empty()},
          {"findings", findings},
          {"notices", notices}};
}

}  // namespace

int RunCheck(const CheckOptions& options) {
  const LauncherTexts texts = TextsFor(options.language);
  const std::string connectString = ReadOnlyAccountSet::ConnectStringOf(options.source, "check");
  CheckResult result;
  try {
    result = Check(connectString, texts);
  } catch (const platform::Error& error) {
    // The engines' descriptions never carry the password.
    const std::string message =
        error.Number() == platform::kErrTableMissing
            ? texts.FormatResString("无法检查账套：账套缺少会计期间所需的表，可能是旧版本的账套（%1）",
                                    {PersonText(error)})
            : texts.FormatResString("无法检查账套：%1", {PersonText(error)});
    if (options.json) {
      std::cout << DumpJson(nlohmann::json{{"checked", false}, {"error", message}}) << "\n";
    }
    std::cerr << "ostrel: " << message << "\n";
    return kExitNotChecked;
  }
  if (options.json) {
    std::cout << DumpJson(JsonReport(result, texts)) << "\n";
  } else {
    WriteReport(result, texts, std::cout);
  }
  return result.findings.empty() ? kExitConsistent : kExitFindings;
}

}  // namespace ostrel::app
