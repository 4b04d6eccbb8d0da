#include "app/show_command.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/calendar.h"
#include "app/calendar_ics.h"
#include "app/echo.h"
#include "app/json_text.h"
#include "app/launcher_texts.h"
#include "app/person_language.h"
#include "app/read_only_account_set.h"
#include "contracts/account_set_reader.h"
#include "localisation/finding_texts.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

std::string Number(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : std::string();
}
std::string Number(const std::optional<int64_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

// Columns as a terminal shows them: CJK characters take two cells.
std::size_t Cells(const std::string& text) {
  // Walks the text by UTF-8 lead bytes and counts every sequence of three or four bytes as two
  // cells: "年度" is six bytes, two characters, four cells. A sequence cut short at the end only
  // carries i past size, which ends the loop.
  std::size_t cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    cells += length >= 3 ? 2 : 1;
    i += length;
  }
  return cells;
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
  // The comparison guards an unsigned subtraction: for a text wider than width the difference
  // would wrap to a huge fill.
  const std::string fill(width > Cells(text) ? width - Cells(text) : 0, ' ');
  return right ? fill + text : text + fill;
}

std::string YesNo(bool value, const LauncherTexts& texts) {
  return value ? texts.GetResString("是") : texts.GetResString("否");
}

void WriteText(const Calendar& calendar, const std::string& shownName, const LauncherTexts& texts, std::ostream& out) {
  out << texts.FormatResString("账套 %1", {ShownText(shownName)}) << "\n";
  out << texts.FormatResString("启用会计年度：%1", {ShownText(calendar.startYear.value_or("-"))}) << "  "
      << texts.FormatResString("启用会计期间：%1", {ShownText(calendar.startPeriod.value_or("-"))}) << "  "
      << texts.FormatResString("已结账：%1", {YesNo(calendar.closed, texts)}) << "\n";
  const std::vector<std::string> headers = {texts.GetResString("年度"), texts.GetResString("期间"),
                                            texts.GetResString("开始日期"), texts.GetResString("结束日期"),
                                            texts.GetResString("天数")};
  std::vector<std::vector<std::string>> rows;
  for (const CalendarPeriod& period : calendar.periods) {
    rows.push_back({Number(period.year), Number(period.period), localisation::DateText(period.start, texts),
                    localisation::DateText(period.end, texts), Number(period.days)});
  }
  std::vector<std::size_t> widths;
  for (const std::string& header : headers) widths.push_back(Cells(header));
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Cells(row[i]));
  }
  // Numbers to the right, dates to the left.
  const bool right[] = {true, true, false, false, true};
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "  " : "") + Padded(cells[i], widths[i], right[i]);
    out << text.substr(0, text.find_last_not_of(' ') + 1) << "\n";
  };
  line(headers);
  for (const auto& row : rows) line(row);
}

// RFC 4180: CR LF line ends; a field with a comma, a quote or a line end is
// quoted, its quotes doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // For example a,"b" becomes "a,""b""".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void WriteCsv(const Calendar& calendar, const LauncherTexts& texts, std::ostream& out) {
  auto row = [&out](const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out << (i ? "," : "") << CsvField(fields[i]);
    out << "\r\n";
  };
  row({texts.GetResString("年度"), texts.GetResString("期间"), texts.GetResString("开始日期"),
       texts.GetResString("结束日期"), texts.GetResString("天数")});
  for (const CalendarPeriod& period : calendar.periods) {
    // Dates here take no language texts, unlike those of WriteText, so only the header row depends
    // on the language.
    auto day = [](const std::optional<platform::Date>& date) {
      return date ? platform::DateToText(*date) : std::string();
    };
    row({Number(period.year), Number(period.period), day(period.start), day(period.end), Number(period.days)});
  }
}

template <typename T>
nlohmann::json OrNull(const std::optional<T>& value) {
  // Both branches are spelled as json because the conditional operator needs one common type.
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// A profile entry as a number when it is one, else as the text stored.
nlohmann::json Entry(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  // Nine digits at most keep std::stoi within a 32-bit int, as 999999999 is below 2147483647. So
  // "2024" becomes the number 2024 and "007" becomes 7, while "-1", an empty text and ten digits
  // stay text.
  const bool digits = !text->empty() && text->size() <= 9 && text->find_first_not_of("0123456789") == std::string::npos;
  return digits ? nlohmann::json(std::stoi(*text)) : nlohmann::json(*text);
}

void WriteJson(const Calendar& calendar, const std::string& shownName, std::ostream& out) {
  nlohmann::json periods = nlohmann::json::array();
  for (const CalendarPeriod& period : calendar.periods) {
    auto day = [](const std::optional<platform::Date>& date) {
      return date ? nlohmann::json(platform::DateToText(*date)) : nlohmann::json(nullptr);
    };
    periods.push_back({{"year", OrNull(period.year)},
                       {"period", OrNull(period.period)},
                       {"start", day(period.start)},
                       {"end", day(period.end)},
                       {"days", OrNull(period.days)}});
  }
  const nlohmann::json document = {{"accountSet", shownName},
                                   {"ledger",
                                    {{"startYear", Entry(calendar.startYear)},
                                     {"startPeriod", Entry(calendar.startPeriod)},
                                     {"closed", calendar.closed}}},
                                   {"periods", periods}};
  out << DumpJson(document) << "\n";
}

// Why a period the text and CSV list has no event in the iCalendar file.
std::string LeftOutNotice(const CalendarPeriod& period, const LauncherTexts& texts) {
  if (!period.year || !period.period) {
    return texts.GetResString("提示：有一个期间没有年度或期间号，日历文件里没有它。");
  }
  const std::vector<platform::Variant> row = {*period.year, *period.period};
  if (!period.start || !period.end) {
    return texts.FormatResString("提示：%1年第%2期缺少开始日期或结束日期，日历文件里没有它。", row);
  }
  if (*period.end < *period.start) {
    return texts.FormatResString("提示：%1年第%2期的结束日期早于开始日期，日历文件里没有它。", row);
  }
  return texts.FormatResString("提示：%1年第%2期的日期不在 0100 至 9999 年之间，日历文件里没有它。", row);
}

}  // namespace

int RunShow(const ShowOptions& options) {
  const LauncherTexts texts = TextsFor(options.language);
  const std::string connectString = ReadOnlyAccountSet::ConnectStringOf(options.source, "show");
  Calendar calendar;
  std::string shownName;
  std::string identity;
  try {
    ReadOnlyAccountSet accountSet(connectString);
    shownName = accountSet.ShownName();
    identity = accountSet.Identity();
    if (accountSet.RolledBackInterruptedSave()) std::cerr << "ostrel: " << RolledBackNotice(accountSet, texts) << "\n";
    calendar = CalendarOf(contracts::ReadAccountSetState(accountSet.Connection()), options.year);
  } catch (const platform::Error& error) {
    std::cerr << "ostrel: " << texts.FormatResString("无法读取账套：%1", {PersonText(error)}) << "\n";
    return kExitNotRead;
  }
  if (options.year && calendar.periods.empty()) {
    std::cerr << "ostrel: " << texts.FormatResString("账套中没有%1年的会计期间。", {*options.year}) << "\n";
    return kExitYearMissing;
  }
  std::ostringstream out;
  switch (options.format) {
    case ShowFormat::Text:
      WriteText(calendar, shownName, texts, out);
      break;
    case ShowFormat::Csv:
      WriteCsv(calendar, texts, out);
      break;
    case ShowFormat::Json:
      WriteJson(calendar, shownName, out);
      break;
    case ShowFormat::Ics:
      // libical is opened here, on the first export: it may be missing.
      try {
        std::vector<CalendarPeriod> left;
        out << CalendarToIcs(calendar, identity, texts, &left);
        for (const CalendarPeriod& period : left) std::cerr << "ostrel: " << LeftOutNotice(period, texts) << "\n";
      } catch (const platform::Error& error) {
        std::cerr << "ostrel: " << texts.FormatResString("无法写出日历：%1", {PersonText(error)}) << "\n";
        return kExitNotRead;
      }
      break;
  }
  std::cout << out.str();
  return kExitShown;
}

}  // namespace ostrel::app
