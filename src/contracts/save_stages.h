// The stages of a save's transaction, as a transcript of the run records
// them for support and tests.
#pragma once

namespace ostrel::contracts {

// Begun once the locks are held, Committing just before COMMIT is sent, then
// Committed, RolledBack (nothing of the save stays), or OutcomeUnknown (the
// connection broke during COMMIT).
enum class SaveStage { Begun, Committing, Committed, RolledBack, OutcomeUnknown };

// Called on the saving thread at each stage; it must not throw and must not
// use the save's connection. One observer per process; null removes it.
using SaveStageObserver = void (*)(SaveStage stage) noexcept;
void SetSaveStageObserver(SaveStageObserver observer);

// Tells the observer, if one is set, that a save reached `stage`.
void ReportSaveStage(SaveStage stage) noexcept;

}  // namespace ostrel::contracts
