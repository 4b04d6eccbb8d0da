#include "app/history_command.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "app/chain_report.h"
#include "app/echo.h"
#include "app/journal_report.h"
#include "app/json_text.h"
#include "app/launcher_texts.h"
#include "app/person_language.h"
#include "app/read_only_account_set.h"
#include "contracts/journal_table.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

void WriteReport(const std::string& shownName, const std::vector<contracts::JournalEntry>& entries,
                 const std::optional<std::string>& head, std::optional<int32_t> year, const LauncherTexts& texts,
                 std::ostream& out) {
  out << texts.FormatResString("账套 %1", {ShownText(shownName)}) << "\n";
  if (head) out << ChainHeadLine(*head, texts) << "\n";
  if (entries.empty()) {
    out << (year ? texts.FormatResString("没有涉及 %1 年的保存记录。", {std::to_string(*year)})
                 : texts.GetResString("没有保存记录。"))
        << "\n";
    return;
  }
  for (const contracts::JournalEntry& entry : entries) {
    const std::vector<std::string> lines = TellJournalEntry(entry, texts);
    out << "\n" << lines.front() << "\n";
    for (std::size_t i = 1; i < lines.size(); ++i) out << "   " << lines[i] << "\n";
  }
  // English counts one save apart from several; the Chinese texts are one.
  out << "\n"
      << (entries.size() == 1 ? texts.GetResString("共 1 条保存记录。")
                              : texts.FormatResString("共 %1 条保存记录。", {std::to_string(entries.size())}))
      << "\n";
}

}  // namespace

int RunHistory(const HistoryOptions& options) {
  const LauncherTexts texts = TextsFor(options.language);
  const std::string connectString = ReadOnlyAccountSet::ConnectStringOf(options.source, "history");
  std::string shownName;
  std::vector<contracts::JournalEntry> entries;
  std::optional<std::string> head;
  try {
    ReadOnlyAccountSet accountSet(connectString);
    shownName = accountSet.ShownName();
    if (accountSet.RolledBackInterruptedSave()) std::cerr << "ostrel: " << RolledBackNotice(accountSet, texts) << "\n";
    // Without the account set's tables there is no journal to be empty.
    accountSet.RequireAccountSetTables();
    if (options.verify) return ReportChain(accountSet.Connection(), shownName, options, texts);
    entries = EntriesOfYear(contracts::ReadJournal(accountSet.Connection()), options.year);
    head = StoredChainHead(accountSet.Connection());
  } catch (const platform::Error& error) {
    // The engines' descriptions never carry the password.
    const std::string message =
        error.Number() == platform::kErrTableMissing
            ? texts.FormatResString("无法读取保存记录：账套缺少会计期间所需的表，可能是旧版本的账套（%1）",
                                    {PersonText(error)})
            : texts.FormatResString("无法读取保存记录：%1", {PersonText(error)});
    if (options.json) std::cout << DumpJson(nlohmann::json{{"read", false}, {"error", message}}) << "\n";
    std::cerr << "ostrel: " << message << "\n";
    return kExitHistoryUnreadable;
  }
  if (options.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const contracts::JournalEntry& entry : entries) list.push_back(JournalEntryJson(entry, texts));
    std::cout << DumpJson({{"accountSet", shownName},
                           {"read", true},
                           {"year", options.year ? nlohmann::json(*options.year) : nlohmann::json(nullptr)},
                           {"entries", list},
                           {"head", head ? nlohmann::json(*head) : nlohmann::json(nullptr)}})
              << "\n";
  } else {
    WriteReport(shownName, entries, head, options.year, texts, std::cout);
  }
  return kExitHistoryShown;
}

}  // namespace ostrel::app
