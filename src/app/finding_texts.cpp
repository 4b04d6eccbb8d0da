/*
 * Translates the checker's English sentences by matching them against a table of regular
 * expressions. TellFinding builds the place from the finding's numbers and dates, takes the advice
 * from its rule, and walks the table for the description; the captured groups of the matching
 * pattern fill the placeholders of the translated text. The table therefore has to follow the
 * checker's wording exactly: a changed sentence there stops matching and comes out in English.
 */
#include "app/finding_texts.h"

#include <regex>
#include <vector>

namespace ostrel::app {

namespace {

using periods::Finding;
using periods::Rule;
using Values = std::vector<platform::Variant>;

// The checker's way of naming another period: "year 2010 period 1 (2010-01-01
// to 2010-01-31)", the dates "no date" when missing.
constexpr const char* kNamed = R"re(year (-?\d+) period (-?\d+) \((.+?) to (.+?)\))re";

// Only the checker's marker for a missing date is translated; a real date passes through as
// written.
std::string DateOrMissing(const std::string& checkerText, const LauncherTexts& texts) {
  return checkerText == "no date" ? texts.GetResString("无日期") : checkerText;
}

// Reads four groups in a row from index first: year, period, start and end. The callers pass 1
// because kNamed holds the first groups of their patterns. "year 2010 period 1 (2010-01-01 to
// 2010-01-31)" becomes "2010年 第1期（2010-01-01 至 2010-01-31）" before translation. A group added in
// front of kNamed would shift the index.
std::string NamedPeriod(const std::smatch& match, std::size_t first, const LauncherTexts& texts) {
  return texts.FormatResString("%1年 第%2期", {match[first].str(), match[first + 1].str()}) +
         texts.FormatResString("（%1 至 %2）", {DateOrMissing(match[first + 2].str(), texts),
                                                DateOrMissing(match[first + 3].str(), texts)});
}

// The teller is a plain function pointer, so the lambdas in the table cannot capture anything; all
// they need comes in as arguments.
struct Wording {
  std::string english;  // a regular expression matching the checker's whole text
  std::string (*tell)(const std::smatch& match, const LauncherTexts& texts);
};

// Built on the first call and kept for the life of the process. Entries are tried from the top and
// the first match wins. Dots, stars, plus signs and parentheses meant literally in a sentence must
// be escaped, as in "1\.\.".
const std::vector<Wording>& Wordings() {
  static const std::vector<Wording> wordings = {
      // Rule::YearPeriods: the periods of one year.
      {"the row has no year",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("该行没有年度"); }},
      {"the row has no period number",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("该行没有期间号"); }},
      {R"re(the periods are not numbered 1\.\.(\d+): period (\d+) was expected here)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         // For "the periods are not numbered 1..12: period 3 was expected here" the groups are 12
         // and 3.
         return t.FormatResString("会计期间没有按 1 至 %1 编号：此处应为第%2期", {m[1].str(), m[2].str()});
       }},
      {"the start is no date",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("开始日期不是日期"); }},
      {"the end is no date",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("结束日期不是日期"); }},
      {"the period ends before it starts",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("该期间的结束日期早于开始日期"); }},
      {std::string("the period does not start after ") + kNamed,
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("该期间没有在%1之后开始", {NamedPeriod(m, 1, t)});
       }},
      {std::string("the period does not end the day before ") + kNamed + " starts",
       [](const std::smatch& m, const LauncherTexts& t) {
         // The pattern goes on with " starts" after kNamed, which adds no group, so the numbering
         // still begins at 1.
         return t.FormatResString("该期间没有在%1开始的前一天结束", {NamedPeriod(m, 1, t)});
       }},
      // Rule::AcrossYears: across years.
      {std::string("the period overlaps ") + kNamed,
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("该期间与%1重叠", {NamedPeriod(m, 1, t)});
       }},
      // Rule::LedgerEntries: the ledger's entries.
      {"the ledger has no StartYear",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("总账没有启用年度 StartYear"); }},
      {R"re(StartYear "(.*)" is no year)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         // The group may be empty, so a StartYear stored as an empty string matches too and is
         // shown as empty quotation marks.
         return t.FormatResString("启用年度 StartYear“%1”不是年度", {m[1].str()});
       }},
      {"no periods are stored for the start year",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("启用年度没有会计期间"); }},
      {"the ledger has no PeriodCount",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("总账没有会计期间数 PeriodCount"); }},
      {R"re(PeriodCount "(.*)" is no number)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("会计期间数 PeriodCount“%1”不是数字", {m[1].str()});
       }},
      {R"re(PeriodCount is (-?\d+) but (\d+) periods are stored for the start year)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("会计期间数 PeriodCount 为 %1，但启用年度存有 %2 个会计期间",
                                  {m[1].str(), m[2].str()});
       }},
      {"the ledger has no PeriodDates",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("总账没有期间日期 PeriodDates"); }},
      {R"re(PeriodDates is "(.*)" but the start year's periods give "(.*)")re",
       [](const std::smatch& m, const LauncherTexts& t) {
         // The fixed words between the two quoted lists separate the groups: the stored list comes
         // first, the one derived from the periods second.
         return t.FormatResString("期间日期 PeriodDates 为“%1”，但启用年度的会计期间应为“%2”",
                                  {m[1].str(), m[2].str()});
       }},
      {"the ledger has no StartPeriod",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("总账没有启用期间 StartPeriod"); }},
      {R"re(StartPeriod "(.*)" is no number)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("启用期间 StartPeriod“%1”不是数字", {m[1].str()});
       }},
      {R"re(StartPeriod (-?\d+) lies outside 1\.\.(-?\d+))re",
       [](const std::smatch& m, const LauncherTexts& t) {
         // "StartPeriod 14 lies outside 1..12" gives 14 and 12. Both groups accept a minus sign,
         // so a negative stored value is still recognised.
         return t.FormatResString("启用期间 StartPeriod %1 不在 1 至 %2 之间", {m[1].str(), m[2].str()});
       }},
      // Rule::BalanceCheck: ICBal's check column.
      {R"re(FCheck's multiplier cannot match PeriodCount "(.*)")re",
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("FCheck 的乘数无法与会计期间数 PeriodCount“%1”相符", {m[1].str()});
       }},
      {"FCheck's multiplier cannot match a PeriodCount the ledger does not have",
       [](const std::smatch&, const LauncherTexts& t) {
         return t.GetResString("总账没有会计期间数 PeriodCount，FCheck 的乘数无从相符");
       }},
      {R"re(PeriodCount (-?\d+) is neither 12 nor 13)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("会计期间数 PeriodCount %1 既不是 12 也不是 13", {m[1].str()});
       }},
      {"ICBal has no computed column FCheck",
       [](const std::smatch&, const LauncherTexts& t) { return t.GetResString("ICBal 没有计算列 FCheck"); }},
      {R"re(FCheck is "(.*)", not FYear\*m\+FPeriod)re",
       [](const std::smatch& m, const LauncherTexts& t) {
         return t.FormatResString("FCheck 为“%1”，不是 FYear*m+FPeriod", {m[1].str()});
       }},
      {R"re(FCheck is FYear\*(\d+)\+FPeriod but PeriodCount is (-?\d+))re",
       [](const std::smatch& m, const LauncherTexts& t) {
         // "FCheck is FYear*12+FPeriod but PeriodCount is 13" gives 12 and 13. The entry above
         // cannot take this sentence, because it requires a quotation mark right after "FCheck is
         // ".
         return t.FormatResString("FCheck 为 FYear*%1+FPeriod，但会计期间数 PeriodCount 为 %2",
                                  {m[1].str(), m[2].str()});
       }},
  };
  return wordings;
}

// Depends on the rule alone, so a finding whose wording is unknown still gets its advice. A new
// rule needs a case here, or its advice stays empty.
std::string Todo(Rule rule, const LauncherTexts& t) {
  switch (rule) {
    case Rule::YearPeriods:
      return t.GetResString("在“会计期间”对话框中打开该年度，重新输入各期间的开始日期后按“确定”保存");
    case Rule::AcrossYears:
      return t.GetResString("在“会计期间”对话框中修改这两个年度的开始日期，使各年度的期间互不重叠，然后保存");
    case Rule::LedgerEntries:
      return t.GetResString("在“会计期间”对话框中核对启用会计年度和期间后按“确定”保存，总账设置将按存储的会计期间重写");
    case Rule::BalanceCheck:
      return t.GetResString("在“会计期间”对话框中按“确定”保存一次（总账未结账时），ICBal 的 FCheck 将按会计期间数重建");
  }
  return {};
}

}  // namespace

// Rebuilds the date from its day number, so that only the day reaches the text.
std::string DateText(const std::optional<platform::Date>& date, const LauncherTexts& texts) {
  return date ? platform::DateToText(platform::Date::FromSerial(static_cast<double>(date->DayNumber())))
              : texts.GetResString("无日期");
}

FindingText TellFinding(const Finding& finding, const LauncherTexts& texts) {
  FindingText text;
  // Zero means that the finding names no year or no period. 2009 and 12 give "2009年 第12期", 2009
  // and 0 give "2009年", 0 and 12 give "第12期"; with both zero the place is still empty here.
  if (finding.year != 0 && finding.period != 0) {
    text.where = texts.FormatResString("%1年 第%2期", {finding.year, finding.period});
  } else if (finding.year != 0) {
    text.where = texts.FormatResString("%1年", {finding.year});
  } else if (finding.period != 0) {
    text.where = texts.FormatResString("第%1期", {finding.period});
  }
  // One date is enough to show the range; the other then reads as missing.
  if (finding.start || finding.end) {
    text.where += texts.FormatResString("（%1 至 %2）", {DateText(finding.start, texts), DateText(finding.end, texts)});
  }
  // Reached with an empty text only when the finding has neither numbers nor dates, so it is taken
  // to concern the whole account set.
  if (text.where.empty()) text.where = texts.GetResString("整个账套");
  text.todo = Todo(finding.rule, texts);
  for (const Wording& wording : Wordings()) {
    std::smatch match;
    const std::regex pattern(wording.english);
    // The whole sentence has to match, so a pattern cannot catch a longer sentence that merely
    // begins the same way. The match points into finding.what, which must stay unchanged until
    // tell has returned.
    if (std::regex_match(finding.what, match, pattern)) {
      text.what = wording.tell(match, texts);
      return text;
    }
  }
  // No entry matched: the original sentence is kept, and known tells the caller that it is
  // untranslated.
  text.what = finding.what;
  text.known = false;
  return text;
}

}  // namespace ostrel::app
