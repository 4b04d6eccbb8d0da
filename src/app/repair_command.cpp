#include "app/repair_command.h"

#include <iostream>
#include <map>
#include <set>

#include "app/echo.h"
#include "app/launcher_texts.h"
#include "app/person_language.h"
#include "app/read_only_account_set.h"
#include "app/running_account.h"
#include "contracts/account_set_reader.h"
#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "contracts/save_journal.h"
#include "contracts/save_scope.h"
#include "localisation/finding_texts.h"
#include "periods/invariants.h"
#include "periods/period_repair.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

using periods::RepairChange;
using periods::RepairedField;
using periods::RepairRefusal;
using periods::RepairRefused;
using periods::RepairWitness;

constexpr const char* kSource = "ostrel repair";

struct RepairResult {
  std::string shownName;
  periods::RepairPlan plan;
  // What each change replaces, as stored (Null: none), in the plan's order.
  std::vector<std::optional<std::string>> stored;
  std::size_t otherFindings = 0;  // what check still finds, the repair's own kind aside
  std::optional<std::string> rolledBack;
};

// The account set as a report names it: the SQLite file, or the PostgreSQL
// database and its server; never the user or the password.
std::string ShownName(const std::string& connectString) {
  const contracts::ConnectionSettings settings = contracts::ParseConnectionString(connectString);
  if (settings.engine == contracts::Engine::PostgreSQL) {
    return "PostgreSQL " + settings.database.value_or("") + "@" + settings.host.value_or("") +
           (settings.port ? ":" + *settings.port : "");
  }
  return settings.dataSource;
}

// What check will still find once the plan is written, other than what the
// repair takes up: the findings the dialog corrects.
std::size_t OtherFindings(periods::AccountSetState state, const periods::RepairPlan& plan) {
  const periods::LedgerEntries& ledger = state.ledger;
  if (state.periods.empty() && !ledger.startYear && !ledger.startPeriod && !ledger.periodCount && !ledger.periodDates) {
    return 0;  // not set up yet: check reports nothing either
  }
  state.periods = periods::ApplyRepair(std::move(state.periods), plan.changes);
  std::size_t count = 0;
  for (const periods::Finding& finding : periods::CheckAccountSet(state)) {
    if (!periods::KeepsYearFromLoading(finding)) ++count;
  }
  return count;
}

// The values the plan replaces, as stored: a text that is no date is shown as
// the person's database tool would show it.
std::vector<std::optional<std::string>> StoredValues(contracts::Connection& connection,
                                                     const std::vector<RepairChange>& changes) {
  std::vector<std::optional<std::string>> values;
  for (const RepairChange& change : changes) {
    auto records = connection.Query(change.field == RepairedField::Start
                                        ? "SELECT FStartDate FROM t_PeriodDate WHERE FYear = ? AND FPeriod = ?"
                                        : "SELECT FEndDate FROM t_PeriodDate WHERE FYear = ? AND FPeriod = ?",
                                    {change.year, change.period}, 1);
    values.push_back(records->Eof() || records->Field(0).IsNull() ? std::nullopt
                                                                  : std::optional(records->Field(0).ToText()));
  }
  return values;
}

std::string Statement(RepairedField field) {
  return field == RepairedField::Start ? "UPDATE t_PeriodDate SET FStartDate = ? WHERE FYear = ? AND FPeriod = ?"
                                       : "UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = ? AND FPeriod = ?";
}

// Whether `rows` hold each change's date on its row.
bool Holds(const std::vector<periods::StoredPeriod>& rows, const std::vector<RepairChange>& changes) {
  std::map<std::pair<int32_t, int32_t>, const periods::StoredPeriod*> byKey;
  for (const periods::StoredPeriod& row : rows) {
    if (row.year && row.period) byKey[{*row.year, *row.period}] = &row;
  }
  for (const RepairChange& change : changes) {
    auto found = byKey.find({change.year, change.period});
    if (found == byKey.end()) return false;
    const std::optional<platform::Date>& date =
        change.field == RepairedField::Start ? found->second->start : found->second->end;
    if (!date || date->DayNumber() != change.date.DayNumber()) return false;
  }
  return true;
}

// The real run. Pass on: any failure rolls the scope back, so that nothing
// of the repair stays.
RepairResult Repair(const std::string& connectString) {
  RepairResult result;
  std::unique_ptr<contracts::Connection> connection = contracts::OpenConnection(connectString);
  // Read inside the save's lock: no save can change a neighbour between the
  // reading and the writing.
  contracts::SaveScope scope(*connection, connectString);
  const periods::AccountSetState state = contracts::ReadAccountSetState(*connection);
  result.plan = periods::PlanRepair(state.periods);
  result.otherFindings = OtherFindings(state, result.plan);
  if (result.plan.changes.empty()) return result;  // the scope rolls back: nothing was written
  result.stored = StoredValues(*connection, result.plan.changes);

  std::set<int32_t> years;
  for (const RepairChange& change : result.plan.changes) years.insert(change.year);
  contracts::SaveJournal journal(*connection, std::vector<int32_t>(years.begin(), years.end()), std::nullopt);
  for (const RepairChange& change : result.plan.changes) {
    const int64_t rows = connection->Execute(Statement(change.field), {change.date, change.year, change.period});
    if (rows != 1) {
      throw platform::Error(
          platform::kErrDatabase,
          platform::ErrorText("%1年 第%2期的行有 %3 行，无法修复。",
                              {std::to_string(change.year), std::to_string(change.period), std::to_string(rows)}),
          kSource);
    }
  }
  // What COMMIT would store, read back: the plan's dates and nothing the
  // plan did not check.
  const periods::AccountSetState written = contracts::ReadAccountSetState(*connection);
  if (!Holds(written.periods, result.plan.changes) ||
      !periods::DateFindingsAdded(state.periods, written.periods).empty()) {
    throw platform::Error(platform::kErrDatabase, "写入后读回的会计期间与修复计划不符，修复未保存。", kSource);
  }
  contracts::JournalEntry entry =
      journal.Append(contracts::JournalUser{RunningAccountName(), std::nullopt}, std::nullopt);
  scope.Commit(std::move(entry));
  return result;
}

RepairResult DryRun(const std::string& connectString, const LauncherTexts& texts) {
  ReadOnlyAccountSet accountSet(connectString);
  RepairResult result;
  if (accountSet.RolledBackInterruptedSave()) result.rolledBack = RolledBackNotice(accountSet, texts);
  const periods::AccountSetState state = contracts::ReadAccountSetState(accountSet.Connection());
  result.plan = periods::PlanRepair(state.periods);
  result.otherFindings = OtherFindings(state, result.plan);
  result.stored = StoredValues(accountSet.Connection(), result.plan.changes);
  return result;
}

std::string DayText(const platform::Date& date, const LauncherTexts& texts) {
  return localisation::DateText(date, texts);
}

std::string WhyText(const RepairChange& change, const LauncherTexts& texts) {
  const std::string witness = DayText(change.witness, texts);
  switch (change.by) {
    case RepairWitness::PreviousEnd:
      return texts.FormatResString("上一期结束于 %1", {witness});
    case RepairWitness::NextStart:
      return texts.FormatResString("下一期开始于 %1", {witness});
    case RepairWitness::YearBefore:
      return texts.FormatResString("上一年度的最后一期结束于 %1", {witness});
    case RepairWitness::YearAfter:
      return texts.FormatResString("下一年度的第一期开始于 %1", {witness});
    case RepairWitness::YearLayout:
      return change.field == RepairedField::Start
                 ? texts.FormatResString("本年度最后一期结束于 %1，年度满一年", {witness})
                 : texts.FormatResString("本年度第一期开始于 %1，年度满一年", {witness});
    case RepairWitness::YearBeforeAndLayout:
      return texts.FormatResString("上一年度的最后一期结束于 %1，与本年度最后一期的结束日期相符", {witness});
    case RepairWitness::YearAfterAndLayout:
      return texts.FormatResString("下一年度的第一期开始于 %1，与本年度第一期的开始日期相符", {witness});
  }
  return {};
}

std::string ChangeLine(const RepairChange& change, const std::optional<std::string>& stored,
                       const LauncherTexts& texts) {
  // What another program stored is shown escaped and bounded.
  const std::string before = stored ? texts.FormatResString("“%1”", {EchoOf(*stored)}) : texts.GetResString("无日期");
  const std::vector<platform::Variant> values{change.year, change.period, before, DayText(change.date, texts),
                                              WhyText(change, texts)};
  return change.field == RepairedField::Start ? texts.FormatResString("%1年 第%2期 开始日期：%3 → %4（%5）", values)
                                              : texts.FormatResString("%1年 第%2期 结束日期：%3 → %4（%5）", values);
}

std::string Where(const RepairRefused& refused, const LauncherTexts& texts) {
  const periods::Finding row{
      periods::Rule::YearPeriods, refused.year.value_or(0), refused.period.value_or(0), refused.start, refused.end, {}};
  return localisation::TellFinding(row, texts).where;
}

// One literal per text, as the catalogs key them.
// clang-format off
std::string WhatText(const RepairRefused& refused, const LauncherTexts& texts) {
  const bool start = refused.field == RepairedField::Start;
  switch (refused.why) {
    case RepairRefusal::NoYear:
      return texts.GetResString("该行没有年度，无法确定它属于哪个年度");
    case RepairRefusal::NoPeriod:
      return texts.GetResString("该行没有期间号，无法确定它在年度中的位置");
    case RepairRefusal::YearOutOfRange:
      return texts.GetResString("该年度不在 100 至 9999 之间，对话框无法显示它");
    case RepairRefusal::NotNumbered:
      return start ? texts.GetResString("开始日期不是日期，而该年度的会计期间没有按顺序编号，无法确定相邻的期间")
                   : texts.GetResString("结束日期不是日期，而该年度的会计期间没有按顺序编号，无法确定相邻的期间");
    case RepairRefusal::NeighbourMissing:
      return start ? texts.GetResString("开始日期不是日期，上一期的结束日期也不是日期：两者之间的日期无从确定")
                   : texts.GetResString("结束日期不是日期，下一期的开始日期也不是日期：两者之间的日期无从确定");
    case RepairRefusal::NoWitness:
      return start ? texts.GetResString(
                         "开始日期不是日期；既没有上一年度的最后一期，也没有本年度最后一期的结束日期可以确定它")
                   : texts.GetResString(
                         "结束日期不是日期；既没有下一年度的第一期，也没有本年度第一期的开始日期可以确定它");
    case RepairRefusal::WitnessesDiffer:
      return start ? texts.FormatResString(
                         "开始日期不是日期；上一年度的最后一期给出 %1，本年度最后一期的结束日期却给出 %2：两个年度之间有间隔或重叠，无法判断哪个对",
                         {refused.first ? DayText(*refused.first, texts) : std::string(),
                          refused.second ? DayText(*refused.second, texts) : std::string()})
                   : texts.FormatResString(
                         "结束日期不是日期；下一年度的第一期给出 %1，本年度第一期的开始日期却给出 %2：两个年度之间有间隔或重叠，无法判断哪个对",
                         {refused.first ? DayText(*refused.first, texts) : std::string(),
                          refused.second ? DayText(*refused.second, texts) : std::string()});
    case RepairRefusal::Ambiguous:
      return texts.GetResString(
          "开始日期不是日期；本年度最后一期的结束日期与 2 月 29 日和 3 月 1 日两个开始日期都相符，又没有上一年度可以确定");
    case RepairRefusal::BreaksRule: {
      const std::string day = refused.first ? DayText(*refused.first, texts) : std::string();
      if (!refused.conflict) {
        return start ? texts.FormatResString("开始日期不是日期；相邻期间给出的 %1 不在 100 至 9999 年之间", {day})
                     : texts.FormatResString("结束日期不是日期；相邻期间给出的 %1 不在 100 至 9999 年之间", {day});
      }
      const localisation::FindingText conflict = localisation::TellFinding(*refused.conflict, texts);
      const std::vector<platform::Variant> values{day, static_cast<int32_t>(refused.conflict->rule), conflict.where, conflict.what};
      return start ? texts.FormatResString("开始日期不是日期；相邻期间给出的 %1 会违反规则 %2：%3：%4", values)
                   : texts.FormatResString("结束日期不是日期；相邻期间给出的 %1 会违反规则 %2：%3：%4", values);
    }
  }
  return {};
}

std::string TodoText(const RepairRefused& refused, const LauncherTexts& texts) {
  switch (refused.why) {
    case RepairRefusal::NoYear:
    case RepairRefusal::NoPeriod:
      return texts.GetResString("用数据库工具改正或删除 t_PeriodDate 中的这一行，然后运行 ostrel check");
    case RepairRefusal::YearOutOfRange:
      return texts.GetResString("用数据库工具改正或删除 t_PeriodDate 中该年度的各行，然后运行 ostrel check");
    case RepairRefusal::NotNumbered:
      return texts.GetResString(
          "用数据库工具改正该年度各行的期间号（FPeriod 从 1 起依次编号），然后再运行 ostrel repair");
    default:
      break;
  }
  return texts.FormatResString(
      "在补上这个日期之前，“会计期间”对话框无法打开该年度：用数据库工具填入 t_PeriodDate 中 FYear=%1、FPeriod=%2 一行的 %3，或从备份恢复该年度；然后再运行 ostrel repair，它会补上由此能确定的其他日期",
      {std::to_string(refused.year.value_or(0)), std::to_string(refused.period.value_or(0)),
       refused.field == RepairedField::End ? "FEndDate" : "FStartDate"});
}

// clang-format on

void WriteReport(const RepairResult& result, bool dryRun, const LauncherTexts& texts, std::ostream& out) {
  out << texts.FormatResString("账套 %1", {ShownText(result.shownName)}) << "\n";
  if (result.rolledBack) out << *result.rolledBack << "\n";
  const periods::RepairPlan& plan = result.plan;
  for (std::size_t i = 0; i < plan.changes.size(); ++i) {
    out << ChangeLine(plan.changes[i], i < result.stored.size() ? result.stored[i] : std::nullopt, texts) << "\n";
  }
  if (!plan.refused.empty()) {
    out << texts.FormatResString("有 %1 处不能确定，保持原样：", {std::to_string(plan.refused.size())}) << "\n";
  }
  int number = 0;
  for (const RepairRefused& refused : plan.refused) {
    // The dates quoted are stored values, which another program may have written.
    out << texts.FormatResString("%1. %2", {std::to_string(++number), ShownText(Where(refused, texts))}) << "\n";
    out << "   " << texts.FormatResString("问题：%1", {ShownText(WhatText(refused, texts))}) << "\n";
    out << "   " << texts.FormatResString("处理：%1", {TodoText(refused, texts)}) << "\n";
  }
  if (result.otherFindings > 0) {
    out << texts.FormatResString(
               "提示：ostrel check 还会发现 %1 个其他问题；它们不妨碍打开年度，可在“会计期间”对话框中改正。",
               {std::to_string(result.otherFindings)})
        << "\n";
  }
  const std::string count = std::to_string(plan.changes.size());
  if (plan.changes.empty()) {
    out << (plan.refused.empty() ? texts.GetResString("没有需要修复的日期。")
                                 : texts.GetResString("没有修复任何日期。"))
        << "\n";
  } else if (dryRun) {
    out << texts.FormatResString("试运行：将修复 %1 处日期；没有写入任何内容。", {count}) << "\n";
  } else {
    out << texts.FormatResString("已修复 %1 处日期，并记入保存记录（见 ostrel history）。", {count}) << "\n";
  }
}

}  // namespace

int RunRepair(const RepairOptions& options) {
  const LauncherTexts texts = TextsFor(options.language);
  const std::string connectString = ReadOnlyAccountSet::ConnectStringOf(options.source, "repair");
  RepairResult result;
  try {
    result = options.dryRun ? DryRun(connectString, texts) : Repair(connectString);
  } catch (const platform::Error& error) {
    // The engines' descriptions never carry the password.
    std::string message;
    if (error.Number() == contracts::kErrLockTimeout) {
      message = texts.FormatResString("无法修复账套：%1", {texts.GetResString("该账套正由其他用户保存，请稍后再试。")});
    } else if (error.Number() == platform::kErrTableMissing) {
      message = texts.FormatResString("无法修复账套：账套缺少会计期间所需的表，可能是旧版本的账套（%1）",
                                      {PersonText(error)});
    } else {
      message = texts.FormatResString("无法修复账套：%1", {PersonText(error)});
    }
    std::cerr << "ostrel: " << message << "\n";
    return kExitNotRepaired;
  }
  result.shownName = ShownName(connectString);
  WriteReport(result, options.dryRun, texts, std::cout);
  return result.plan.refused.empty() ? kExitRepaired : kExitRepairLeft;
}

}  // namespace ostrel::app
