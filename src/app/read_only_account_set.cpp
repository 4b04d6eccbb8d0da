/*
 * Resolves where an account set lives, opens it through a read-only connection and keeps one
 * transaction open for the object's life. The constructor derives both names from the parsed
 * settings before it connects, then begins the transaction that the destructor rolls back.
 * ProbeWorkTable runs inside that same transaction.
 */
#include "app/read_only_account_set.h"

#include <filesystem>

#include "app/launch_error.h"
#include "app/login_context_builder.h"
#include "app/secret_source.h"
#include "contracts/connection_string.h"
#include "platform/error.h"

namespace ostrel::app {

std::string ReadOnlyAccountSet::ConnectStringOf(const AccountSetSource& source, const std::string& command) {
  if (source.path) return SqliteConnectString(*source.path);
  if (source.connect) return ResolveSecret(*source.connect, "--connect");
  if (auto fromEnvironment = ConnectFromEnvironment()) return *fromEnvironment;
  throw LaunchError(command + ": give PATH or --connect CONN, or set OSTREL_CONNECT (see ostrel " + command +
                    " --help)");
}

ReadOnlyAccountSet::ReadOnlyAccountSet(const std::string& connectString) {
  const contracts::ConnectionSettings settings = contracts::ParseConnectionString(connectString);
  if (settings.engine == contracts::Engine::PostgreSQL) {
    // Database "books" on host "db" with port "5432" gives "PostgreSQL books@db:5432". A missing
    // database or host leaves its place empty, and a missing port drops the colon too.
    m_shownName = "PostgreSQL " + settings.database.value_or("") + "@" + settings.host.value_or("") +
                  (settings.port ? ":" + *settings.port : "");
    m_identity = m_shownName;
  } else {
    m_shownName = settings.dataSource;
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist. A failure arrives in ec
    // instead of being thrown, and the path as given then serves as the identity.
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(settings.dataSource, ec);
    m_identity = ec ? settings.dataSource : absolute.string();
  }
  m_connection = contracts::OpenConnectionReadOnly(connectString);
  // A deferred transaction on SQLite (a read lock from the first read on, no
  // write lock); one snapshot for the whole read on PostgreSQL.
  m_connection->Execute(m_connection->GetEngine() == contracts::Engine::PostgreSQL
                            ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"
                            : "BEGIN DEFERRED");
}

ReadOnlyAccountSet::~ReadOnlyAccountSet() {
  if (m_connection) m_connection->Rollback();
}

ReadOnlyAccountSet::WorkTable ReadOnlyAccountSet::ProbeWorkTable() {
  try {
    auto count = m_connection->Query("SELECT COUNT(*) FROM PeriodDate");
    return WorkTable{true, static_cast<int64_t>(count->Field(0).ToDouble())};
  } catch (const platform::Error& error) {
    // Only the missing-table error means that there is no work table. Other failures are passed
    // on, so that they are not reported as an absent table.
    if (error.Number() != platform::kErrTableMissing) throw;
    return WorkTable{};
  }
}

}  // namespace ostrel::app
