#include "localisation/finding_texts.h"

#include <regex>
#include <vector>

#include "periods/period_repair.h"

namespace ostrel::localisation {

namespace {

using periods::Finding;
using periods::Rule;
using Values = std::vector<platform::Variant>;

// The checker's way of naming another period: "year 2010 period 1 (2010-01-01
// to 2010-01-31)", the dates "no date" when missing.
constexpr const char* kNamed = R"re(year (-?\d+) period (-?\d+) \((.+?) to (.+?)\))re";

std::string DateOrMissing(const std::string& checkerText, const Texts& texts) {
  return checkerText == "no date" ? texts.GetResString("无日期") : checkerText;
}

std::string NamedPeriod(const std::smatch& match, std::size_t first, const Texts& texts) {
  return texts.FormatResString("%1年 第%2期", {match[first].str(), match[first + 1].str()}) +
         texts.FormatResString("（%1 至 %2）", {DateOrMissing(match[first + 2].str(), texts),
                                                DateOrMissing(match[first + 3].str(), texts)});
}

struct Wording {
  std::string english;  // a regular expression matching the checker's whole text
  std::string (*tell)(const std::smatch& match, const Texts& texts);
};

const std::vector<Wording>& Wordings() {
  static const std::vector<Wording> wordings = {
      // Rule::YearPeriods: the periods of one year.
      {"the row has no year", [](const std::smatch&, const Texts& t) { return t.GetResString("该行没有年度"); }},
      {"the row has no period number",
       [](const std::smatch&, const Texts& t) { return t.GetResString("该行没有期间号"); }},
      {R"re(the periods are not numbered 1\.\.(\d+): period (\d+) was expected here)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("会计期间没有按 1 至 %1 编号：此处应为第%2期", {m[1].str(), m[2].str()});
       }},
      {"the start is no date", [](const std::smatch&, const Texts& t) { return t.GetResString("开始日期不是日期"); }},
      {"the end is no date", [](const std::smatch&, const Texts& t) { return t.GetResString("结束日期不是日期"); }},
      {"the period ends before it starts",
       [](const std::smatch&, const Texts& t) { return t.GetResString("该期间的结束日期早于开始日期"); }},
      {std::string("the period does not start after ") + kNamed,
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("该期间没有在%1之后开始", {NamedPeriod(m, 1, t)});
       }},
      {std::string("the period does not end the day before ") + kNamed + " starts",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("该期间没有在%1开始的前一天结束", {NamedPeriod(m, 1, t)});
       }},
      {R"re(the year lies outside (-?\d+)\.\.(-?\d+))re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("该年度不在 %1 至 %2 之间", {m[1].str(), m[2].str()});
       }},
      {R"re(the year has (\d+) periods, more than (\d+))re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("该年度有 %1 个会计期间，多于 %2 个", {m[1].str(), m[2].str()});
       }},
      {std::string("the period starts on or after (.+?), a year after ") + kNamed + " starts",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("该期间在 %1 或之后开始，已是%2开始一年之后：期间日期总和不能超过一年",
                                  {m[1].str(), NamedPeriod(m, 2, t)});
       }},
      // Rule::AcrossYears: across years.
      {std::string("the period overlaps ") + kNamed,
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("该期间与%1重叠", {NamedPeriod(m, 1, t)});
       }},
      // Rule::LedgerEntries: the ledger's entries.
      {"the ledger has no StartYear",
       [](const std::smatch&, const Texts& t) { return t.GetResString("总账没有启用年度 StartYear"); }},
      {R"re(StartYear "(.*)" is no year)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("启用年度 StartYear“%1”不是年度", {m[1].str()});
       }},
      {"no periods are stored for the start year",
       [](const std::smatch&, const Texts& t) { return t.GetResString("启用年度没有会计期间"); }},
      {"the ledger has no PeriodCount",
       [](const std::smatch&, const Texts& t) { return t.GetResString("总账没有会计期间数 PeriodCount"); }},
      {R"re(PeriodCount "(.*)" is no number)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("会计期间数 PeriodCount“%1”不是数字", {m[1].str()});
       }},
      {R"re(PeriodCount is (-?\d+) but (\d+) periods are stored for the start year)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("会计期间数 PeriodCount 为 %1，但启用年度存有 %2 个会计期间",
                                  {m[1].str(), m[2].str()});
       }},
      {"the ledger has no PeriodDates",
       [](const std::smatch&, const Texts& t) { return t.GetResString("总账没有期间日期 PeriodDates"); }},
      {R"re(PeriodDates is "(.*)" but the start year's periods give "(.*)")re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("期间日期 PeriodDates 为“%1”，但启用年度的会计期间应为“%2”",
                                  {m[1].str(), m[2].str()});
       }},
      {"the ledger has no StartPeriod",
       [](const std::smatch&, const Texts& t) { return t.GetResString("总账没有启用期间 StartPeriod"); }},
      {R"re(StartPeriod "(.*)" is no number)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("启用期间 StartPeriod“%1”不是数字", {m[1].str()});
       }},
      {R"re(StartPeriod (-?\d+) lies outside 1\.\.(-?\d+))re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("启用期间 StartPeriod %1 不在 1 至 %2 之间", {m[1].str(), m[2].str()});
       }},
      {"PeriodByMonth is 1 but the start year's periods are not the calendar months",
       [](const std::smatch&, const Texts& t) {
         return t.GetResString("按自然月 PeriodByMonth 为 1，但启用年度的会计期间不是自然月");
       }},
      // Rule::BalanceCheck: ICBal's check column.
      {"ICBal has no index idx_icbal_FCheck",
       [](const std::smatch&, const Texts& t) { return t.GetResString("ICBal 没有索引 idx_icbal_FCheck"); }},
      {"ICBal has no computed column FCheck",
       [](const std::smatch&, const Texts& t) { return t.GetResString("ICBal 没有计算列 FCheck"); }},
      {R"re(FCheck is "(.*)", not FYear\*m\+FPeriod)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("FCheck 为“%1”，不是 FYear*m+FPeriod", {m[1].str()});
       }},
      {R"re(FCheck is FYear\*(\d+)\+FPeriod but a period 13 is stored: FYear\*13\+FPeriod is expected)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("FCheck 为 FYear*%1+FPeriod，但账套存有第13期，应为 FYear*13+FPeriod", {m[1].str()});
       }},
      {R"re(FCheck is FYear\*(\d+)\+FPeriod but no period 13 is stored: FYear\*12\+FPeriod is expected)re",
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("FCheck 为 FYear*%1+FPeriod，但账套没有第13期，应为 FYear*12+FPeriod", {m[1].str()});
       }},
      {std::string("FCheck gives the period the same value (-?\\d+) as ") + kNamed,
       [](const std::smatch& m, const Texts& t) {
         return t.FormatResString("FCheck 给该期间的值 %1 与%2的相同", {m[1].str(), NamedPeriod(m, 2, t)});
       }},
  };
  return wordings;
}

std::string Todo(Rule rule, const Texts& t) {
  switch (rule) {
    case Rule::YearPeriods:
      return t.GetResString("在“会计期间”对话框中打开该年度，重新输入各期间的开始日期后按“确定”保存");
    case Rule::AcrossYears:
      return t.GetResString("在“会计期间”对话框中修改这两个年度的开始日期，使各年度的期间互不重叠，然后保存");
    case Rule::LedgerEntries:
      return t.GetResString("在“会计期间”对话框中核对启用会计年度和期间后按“确定”保存，总账设置将按存储的会计期间重写");
    case Rule::BalanceCheck:
      return t.GetResString("在“会计期间”对话框中按“确定”保存一次（总账未结账时），ICBal 的 FCheck 及其索引将重建");
  }
  return {};
}

// One literal, as the catalogs key it.
// clang-format off
std::string RepairAdvice(const Texts& t) {
  return t.GetResString("运行 ostrel repair（可先加 --dry-run 查看）：对话框打不开这一行所在的年度；它按相邻期间补上能确定的日期，不能确定的会说明原因和办法");
}
// clang-format on

}  // namespace

std::string DateText(const std::optional<platform::Date>& date, const Texts& texts) {
  return date ? platform::DateToText(platform::Date::FromSerial(static_cast<double>(date->DayNumber())))
              : texts.GetResString("无日期");
}

FindingText TellFinding(const Finding& finding, const Texts& texts) {
  FindingText text;
  if (finding.year != 0 && finding.period != 0) {
    text.where = texts.FormatResString("%1年 第%2期", {finding.year, finding.period});
  } else if (finding.year != 0) {
    text.where = texts.FormatResString("%1年", {finding.year});
  } else if (finding.period != 0) {
    text.where = texts.FormatResString("第%1期", {finding.period});
  }
  if (finding.start || finding.end) {
    text.where += texts.FormatResString("（%1 至 %2）", {DateText(finding.start, texts), DateText(finding.end, texts)});
  }
  if (text.where.empty()) text.where = texts.GetResString("整个账套");
  // A row that keeps the dialog from opening its year cannot be corrected
  // there: the repair command fills in what its neighbours determine and
  // tells what to do with the rest.
  text.todo = periods::KeepsYearFromLoading(finding) ? RepairAdvice(texts) : Todo(finding.rule, texts);
  // Compiled once: a report may tell tens of thousands of findings.
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> compiled;
    for (const Wording& wording : Wordings()) compiled.emplace_back(wording.english);
    return compiled;
  }();
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    std::smatch match;
    if (std::regex_match(finding.what, match, patterns[i])) {
      text.what = Wordings()[i].tell(match, texts);
      return text;
    }
  }
  text.what = finding.what;
  text.known = false;
  return text;
}

}  // namespace ostrel::localisation
