#include "app/chain_report.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/echo.h"
#include "app/json_text.h"
#include "contracts/journal_chain.h"
#include "contracts/journal_table.h"

namespace ostrel::app {

namespace {

using contracts::ChainVerdict;

std::vector<std::string> VerdictLines(const ChainVerdict& verdict, const HistoryOptions& options,
                                      const LauncherTexts& texts) {
  std::vector<std::string> lines;
  const std::string id = verdict.brokenAt ? std::to_string(*verdict.brokenAt) : std::string();
  switch (verdict.state) {
    case ChainVerdict::State::Broken:
      lines.push_back(texts.FormatResString(
          "保存记录链在第 %1 条记录处断开：这条记录被改动过或是插入的，或它之前的记录被删除或调换了。", {id}));
      return lines;
    case ChainVerdict::State::Cut:
      lines.push_back(
          verdict.lastId
              ? texts.FormatResString("留存的链头 %1 不在保存记录中：其后的记录被删除了（现存最后一条是第 %2 条）。",
                                      {*options.head, std::to_string(*verdict.lastId)})
              : texts.FormatResString("留存的链头 %1 不在保存记录中：记录被删除了，现在一条也没有。", {*options.head}));
      return lines;
    case ChainVerdict::State::Whole:
      break;
  }
  if (verdict.unverified > 0) {
    lines.push_back(texts.FormatResString("最早的 %1 条记录写于摘要链之前，没有摘要，无法核验；摘要链从其后开始。",
                                          {std::to_string(verdict.unverified)}));
  }
  if (verdict.verified == 0 && verdict.unverified == 0) {
    lines.push_back(texts.GetResString("没有保存记录。"));
  } else {
    lines.push_back(
        texts.FormatResString("保存记录链完整：%1 条记录与摘要链相符。", {std::to_string(verdict.verified)}));
  }
  if (!verdict.head.empty()) lines.push_back(ChainHeadLine(verdict.head, texts));
  return lines;
}

const char* StateName(ChainVerdict::State state) {
  switch (state) {
    case ChainVerdict::State::Broken:
      return "broken";
    case ChainVerdict::State::Cut:
      return "cut";
    case ChainVerdict::State::Whole:
      break;
  }
  return "whole";
}

}  // namespace

std::optional<std::string> StoredChainHead(contracts::Connection& connection) {
  if (!contracts::JournalTableExists(connection) || !contracts::JournalHasDigests(connection)) return std::nullopt;
  return contracts::NewestJournalDigest(connection);
}

std::string ChainHeadLine(const std::string& head, const LauncherTexts& texts) {
  return texts.FormatResString("链头摘要：%1（请留存，日后可用 history --verify --head 查出被截去的记录）", {head});
}

int ReportChain(contracts::Connection& connection, const std::string& shownName, const HistoryOptions& options,
                const LauncherTexts& texts) {
  const ChainVerdict verdict = contracts::VerifyJournalChain(contracts::ReadJournalRows(connection), options.head);
  const std::vector<std::string> lines = VerdictLines(verdict, options, texts);
  if (options.json) {
    std::cout << DumpJson({{"accountSet", shownName},
                           {"read", true},
                           {"chain", StateName(verdict.state)},
                           {"brokenAt", verdict.brokenAt ? nlohmann::json(*verdict.brokenAt) : nlohmann::json(nullptr)},
                           {"unverified", verdict.unverified},
                           {"verified", verdict.verified},
                           {"head", verdict.head.empty() ? nlohmann::json(nullptr) : nlohmann::json(verdict.head)},
                           {"message", lines}})
              << "\n";
  } else {
    std::cout << texts.FormatResString("账套 %1", {ShownText(shownName)}) << "\n";
    for (const std::string& line : lines) std::cout << line << "\n";
  }
  return verdict.state == ChainVerdict::State::Whole ? kExitChainWhole : kExitChainBroken;
}

}  // namespace ostrel::app
