// `ostrel history --verify`, and the head digest that `history` prints for an
// auditor to keep: the journal's digest chain (contracts/journal_chain.h)
// told in the person's language, or as JSON for tools.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/launcher_texts.h"
#include "contracts/database.h"

namespace ostrel::app {

inline constexpr int kExitChainWhole = 0;
inline constexpr int kExitChainBroken = 1;

// The newest stored digest; nullopt when the journal has none (no entry yet,
// or only entries older than the chain).
std::optional<std::string> StoredChainHead(contracts::Connection& connection);

// The line that shows the head digest to keep.
std::string ChainHeadLine(const std::string& head, const LauncherTexts& texts);

// Verifies the whole chain (and the kept head of --head) and writes the
// verdict to standard output; kExitChainWhole or kExitChainBroken.
int ReportChain(contracts::Connection& connection, const std::string& shownName, const HistoryOptions& options,
                const LauncherTexts& texts);

}  // namespace ostrel::app
