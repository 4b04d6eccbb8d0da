#include "contracts/save_scope.h"

#include <utility>

#include "contracts/dialect.h"
#include "contracts/save_journal.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.SaveScope";

}  // namespace

SaveScope::SaveScope(Connection& connection, std::string_view connectString, ScopeKind kind)
    : m_connection(&connection), m_key(AmbientKey(connectString)), m_kind(kind) {
  AmbientRegistration::RequireNone(m_key);
  m_connection->Begin();
  try {
    if (const auto lock = m_connection->GetDialect().SaveLockQuery(SaveLockTimeoutMs())) {
      m_connection->Query(lock->sql, lock->params);
    }
    if (m_kind == ScopeKind::Save) m_previewObserver = CurrentSavePreviewObserver();
    if (m_previewObserver) m_previewBefore = ReadJournalState(*m_connection);
  } catch (...) {
    m_connection->Rollback();
    throw;
  }
  m_registration.emplace(*m_connection, m_key, connectString);
  m_connection->RequireTransaction(true);
  Report(SaveStage::Begun);
}

void SaveScope::Report(SaveStage stage) const noexcept {
  if (m_kind == ScopeKind::Save) ReportSaveStage(stage);
}

SaveScope::~SaveScope() {
  m_registration.reset();
  m_connection->RequireTransaction(false);
  if (!m_committed && !m_previewed) {
    m_connection->Rollback();
    if (!m_outcomeUnknown) Report(SaveStage::RolledBack);
  }
}

void SaveScope::Commit(std::optional<JournalEntry> journalEntry) {
  if (m_committed || m_previewed) {
    throw platform::Error(platform::kErrInvalidCall, "the save is already committed", kSource);
  }
  if (m_previewObserver) {
    // The whole save has run; what it would store is read inside its
    // transaction, then nothing of it stays.
    SavePreview preview{*m_previewBefore, ReadJournalState(*m_connection), std::nullopt, std::move(journalEntry)};
    if (preview.journal) preview.multiplier = preview.journal->multiplier;
    m_previewObserver(preview);
    m_previewed = true;
    m_connection->Rollback();
    Report(SaveStage::RolledBack);
    return;
  }
  Report(SaveStage::Committing);
  try {
    m_connection->Commit();
  } catch (const platform::Error& error) {
    if (error.Number() == kErrCommitOutcomeUnknown) {
      m_outcomeUnknown = true;
      Report(SaveStage::OutcomeUnknown);
    }
    throw;
  }
  m_committed = true;
  Report(SaveStage::Committed);
}

}  // namespace ostrel::contracts
