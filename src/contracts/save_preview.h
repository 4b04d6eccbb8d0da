// A dry run of saves: while a preview observer is set, every SaveScope of the
// process ends where it would commit by handing the observer what the save
// would have stored, then rolls back. The dialog does not know: it goes on
// as after a committed save, so a person sees the answers a save gives.
#pragma once

#include <cstdint>
#include <optional>

#include "contracts/journal_entry.h"
#include "contracts/save_journal.h"

namespace ostrel::contracts {

struct SavePreview {
  // Every period row and profile entry once the locks were held, and as the
  // save left them just before its rollback.
  JournalState before;
  JournalState after;
  // The multiplier the save gave FCheck; nullopt when it set none.
  std::optional<int32_t> multiplier;
  // The entry the journal writer appended inside the transaction (its id as
  // the table gave it); nullopt when the save journals nothing.
  std::optional<JournalEntry> journal;
};

// Called on the saving thread before the rollback; it must not throw and must
// not use the save's connection. One observer per process; null ends the dry
// run (a scope already begun keeps the mode it began with).
using SavePreviewObserver = void (*)(const SavePreview& preview) noexcept;
void SetSavePreviewObserver(SavePreviewObserver observer);
// The observer set now; null outside a dry run.
SavePreviewObserver CurrentSavePreviewObserver();

}  // namespace ostrel::contracts
