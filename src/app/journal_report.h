// The save journal as `ostrel history` tells it: each entry in the person's
// language (when, who, what changed from what to what), or as JSON for tools.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/launcher_texts.h"
#include "contracts/journal_entry.h"

namespace ostrel::app {

// The entries that concern `year`: those that changed one of its periods, or
// were saved while it was the ledger's start year. All of them without a year.
std::vector<contracts::JournalEntry> EntriesOfYear(const std::vector<contracts::JournalEntry>& entries,
                                                   std::optional<int32_t> year);

// The lines that tell one entry: a heading (number, time, user), the
// multiplier, then one line per period row and profile entry that changed.
std::vector<std::string> TellJournalEntry(const contracts::JournalEntry& entry, const LauncherTexts& texts);

// One entry for tools: a side is an object, or null where the row or entry
// did not exist; a profile side's "value" is null for a Null value.
nlohmann::json JournalEntryJson(const contracts::JournalEntry& entry, const LauncherTexts& texts);

}  // namespace ostrel::app
