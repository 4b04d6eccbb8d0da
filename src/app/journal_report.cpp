#include "app/journal_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "app/echo.h"
#include "app/person_language.h"

namespace ostrel::app {

namespace {

using contracts::StoredText;

// A stored date as a person reads it: the day alone when it has no time.
std::string DayText(const StoredText& stored, const LauncherTexts& texts) {
  if (!stored) return texts.GetResString("（无值）");
  const std::string midnight = " 00:00:00";
  if (stored->size() > midnight.size() && stored->ends_with(midnight)) {
    return ShownText(stored->substr(0, stored->size() - midnight.size()));
  }
  return ShownText(*stored);
}

// Values and names are shown as stored, their control characters and bytes
// outside UTF-8 as escapes: a name holding CR LF or a terminal's command
// would otherwise forge a line of the report or clear the screen.
std::string ValueText(const StoredText& stored, const LauncherTexts& texts) {
  if (!stored) return texts.GetResString("（无值）");
  if (stored->empty()) return texts.GetResString("（空）");
  return ShownText(*stored);
}

std::string PeriodLine(const contracts::PeriodChange& change, const LauncherTexts& texts) {
  const std::string year = std::to_string(change.year);
  const std::string period = std::to_string(change.period);
  if (change.before && change.after) {
    // Values are matched to placeholders by position: %1 is the year, %2 the period, %3 and %4 the
    // old bounds, %5 and %6 the new ones. The template is also the key for the catalog lookup, so
    // editing it means editing the catalogs too.
    return texts.FormatResString(
        "%1年第%2期：%3 至 %4，改为 %5 至 %6",
        {year, period, DayText(change.before->start, texts), DayText(change.before->end, texts),
         DayText(change.after->start, texts), DayText(change.after->end, texts)});
  }
  if (change.after) {
    return texts.FormatResString("%1年第%2期：新增，%3 至 %4", {year, period, DayText(change.after->start, texts),
                                                                DayText(change.after->end, texts)});
  }
  return texts.FormatResString("%1年第%2期：删除（原为 %3 至 %4）", {year, period, DayText(change.before->start, texts),
                                                                     DayText(change.before->end, texts)});
}

// A caption of the dialog without its trailing colon, as a label inside a
// line.
std::string WithoutColon(std::string caption) {
  for (const std::string_view colon : {std::string_view("\xEF\xBC\x9A"), std::string_view(":")}) {
    if (caption.ends_with(colon)) caption.erase(caption.size() - colon.size());
  }
  return caption;
}

// What an entry the save writes means to the person, in the dialog's own
// words where the dialog shows it; nullopt for any other entry, which is
// told by its key alone. "PA" mirrors the ledger's entries under the same
// keys.
std::optional<std::string> EntryLabel(const contracts::ProfileChange& change, const LauncherTexts& texts) {
  if (change.category != "GL" && change.category != "PA") return std::nullopt;
  const std::string& key = change.key;
  if (key == "StartYear") return WithoutColon(texts.GetResString("启用会计年度："));
  if (key == "StartPeriod") return WithoutColon(texts.GetResString("启用会计期间："));
  if (key == "PeriodByMonth") return WithoutColon(texts.GetResString("自然年度会计期间"));
  if (key == "PeriodCount") return WithoutColon(texts.GetResString("会计期间数"));
  if (change.category != "GL") return std::nullopt;
  if (key == "YearDifference") return texts.GetResString("启用会计年度的变动");
  if (key == "PeriodDates") return texts.GetResString("启用会计年度各期的开始日期");
  return std::nullopt;
}

// The MonthDayList of the start year's periods as their start days, "01-01、
// 02-01、..." (a month past 12 is one of the next calendar year); nullopt for
// a text of another form, which is then shown as stored.
std::optional<std::string> StartDaysText(const std::string& list, const LauncherTexts& texts) {
  if (list.empty() || list.size() % 4 != 0 ||
      !std::all_of(list.begin(), list.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::string shown;
  for (std::size_t i = 0; i < list.size(); i += 4) {
    const int month = std::stoi(list.substr(i, 2));
    const int day = std::stoi(list.substr(i + 2, 2));
    if (month < 1 || month > 24 || day < 1 || day > 31) return std::nullopt;
    char monthDay[8];
    std::snprintf(monthDay, sizeof monthDay, "%02d-%02d", month > 12 ? month - 12 : month, day);
    const std::string one = month > 12 ? texts.FormatResString("%1（次年）", {std::string(monthDay)}) : monthDay;
    shown = shown.empty() ? one : texts.FormatResString("%1、%2", {shown, one});
  }
  return shown;
}

// A value of an entry the save writes as it reads to the person: the
// calendar-month flag as yes or no, the MonthDayList as start days; every
// other value (and one of an unexpected form) as stored.
std::string EntryValueText(const contracts::ProfileChange& change, const StoredText& stored,
                           const LauncherTexts& texts) {
  if (stored && change.key == "PeriodByMonth") {
    if (*stored == "1") return texts.GetResString("是");
    if (*stored == "0") return texts.GetResString("否");
  }
  if (stored && change.category == "GL" && change.key == "PeriodDates") {
    if (const std::optional<std::string> days = StartDaysText(*stored, texts)) return *days;
  }
  return ValueText(stored, texts);
}

std::string ProfileLine(const contracts::ProfileChange& change, const LauncherTexts& texts) {
  if (const std::optional<std::string> label = EntryLabel(change, texts)) {
    // The key stays in the line, for the person who looks it up.
    const std::string category = ShownText(change.category);
    const std::string key = ShownText(change.key);
    if (change.before && change.after) {
      return texts.FormatResString("%1（%2/%3）：%4 改为 %5",
                                   {*label, category, key, EntryValueText(change, *change.before, texts),
                                    EntryValueText(change, *change.after, texts)});
    }
    if (change.after) {
      return texts.FormatResString("%1（%2/%3）：新增，%4",
                                   {*label, category, key, EntryValueText(change, *change.after, texts)});
    }
    return texts.FormatResString("%1（%2/%3）：删除（原为 %4）",
                                 {*label, category, key, EntryValueText(change, *change.before, texts)});
  }
  if (change.before && change.after) {
    return texts.FormatResString("设置 %1/%2：%3 改为 %4",
                                 {ShownText(change.category), ShownText(change.key), ValueText(*change.before, texts),
                                  ValueText(*change.after, texts)});
  }
  if (change.after) {
    return texts.FormatResString("设置 %1/%2：新增，%3",
                                 {ShownText(change.category), ShownText(change.key), ValueText(*change.after, texts)});
  }
  return texts.FormatResString("设置 %1/%2：删除（原为 %3）",
                               {ShownText(change.category), ShownText(change.key), ValueText(*change.before, texts)});
}

std::string UserText(const contracts::JournalUser& user, const LauncherTexts& texts) {
  const std::string name = user.name && !user.name->empty() ? ShownText(*user.name) : texts.GetResString("（未知）");
  if (!user.id || user.id->empty()) return name;
  return texts.FormatResString("%1（用户 ID %2）", {name, ShownText(*user.id)});
}

nlohmann::json Text(const StoredText& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

std::vector<contracts::JournalEntry> EntriesOfYear(const std::vector<contracts::JournalEntry>& entries,
                                                   std::optional<int32_t> year) {
  if (!year) return entries;
  std::vector<contracts::JournalEntry> found;
  for (const contracts::JournalEntry& entry : entries) {
    const bool period = std::any_of(entry.periods.begin(), entry.periods.end(),
                                    [&](const contracts::PeriodChange& change) { return change.year == *year; });
    // An entry that cannot be read may have changed the year: it is kept.
    if (period || entry.startYear == year || entry.unreadable) found.push_back(entry);
  }
  return found;
}

std::vector<std::string> TellJournalEntry(const contracts::JournalEntry& entry, const LauncherTexts& texts) {
  std::vector<std::string> lines;
  lines.push_back(texts.FormatResString("%1. %2 UTC，用户 %3",
                                        {std::to_string(entry.id), entry.timeUtc, UserText(entry.user, texts)}));
  if (entry.unreadable) {
    // The reason names the entry as unreadable; the heading names the entry.
    lines.push_back(PersonText(*entry.unreadable));
    return lines;
  }
  lines.push_back(entry.multiplier
                      ? texts.FormatResString("检查列 FCheck 的乘数：%1", {std::to_string(*entry.multiplier)})
                      : texts.GetResString("未重建检查列 FCheck（总账已结账的保存或 ostrel repair 不重建它）"));
  for (const auto& change : entry.periods) lines.push_back(PeriodLine(change, texts));
  for (const auto& change : entry.profile) lines.push_back(ProfileLine(change, texts));
  if (entry.periods.empty() && entry.profile.empty()) {
    lines.push_back(texts.GetResString("本次保存没有改变会计期间和设置。"));
  }
  return lines;
}

nlohmann::json JournalEntryJson(const contracts::JournalEntry& entry, const LauncherTexts& texts) {
  const auto bounds = [](const std::optional<contracts::PeriodBounds>& side) {
    return side ? nlohmann::json{{"start", Text(side->start)}, {"end", Text(side->end)}} : nlohmann::json(nullptr);
  };
  const auto value = [](const std::optional<StoredText>& side) {
    return side ? nlohmann::json{{"value", Text(*side)}} : nlohmann::json(nullptr);
  };
  nlohmann::json periods = nlohmann::json::array();
  for (const auto& change : entry.periods) {
    periods.push_back({{"year", change.year},
                       {"period", change.period},
                       {"before", bounds(change.before)},
                       {"after", bounds(change.after)}});
  }
  nlohmann::json profile = nlohmann::json::array();
  for (const auto& change : entry.profile) {
    profile.push_back({{"category", change.category},
                       {"key", change.key},
                       {"before", value(change.before)},
                       {"after", value(change.after)}});
  }
  std::string time = entry.timeUtc;
  if (time.size() == 19 && time[10] == ' ') time = time.substr(0, 10) + "T" + time.substr(11) + "Z";
  return {{"id", entry.id},
          {"time", time},
          {"userName", Text(entry.user.name)},
          {"userId", Text(entry.user.id)},
          {"multiplier", entry.multiplier ? nlohmann::json(*entry.multiplier) : nlohmann::json(nullptr)},
          {"startYear", entry.startYear ? nlohmann::json(*entry.startYear) : nlohmann::json(nullptr)},
          {"periods", periods},
          {"profile", profile},
          {"unreadable", entry.unreadable ? nlohmann::json(PersonText(*entry.unreadable)) : nlohmann::json(nullptr)},
          {"text", TellJournalEntry(entry, texts)}};
}

}  // namespace ostrel::app
