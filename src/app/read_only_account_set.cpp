#include "app/read_only_account_set.h"

#include <unistd.h>

#include <filesystem>

#include "app/launch_error.h"
#include "app/login_context_builder.h"
#include "app/secret_source.h"
#include "contracts/account_set_identity.h"
#include "contracts/connection_string.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

// Whether this process may write the file and create and remove files in its
// folder, as rolling back its journal needs.
bool MayWrite(const std::string& file) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  if (ec) return false;
  return ::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string ReadOnlyAccountSet::ConnectStringOf(const AccountSetSource& source, const std::string& command) {
  if (source.path) return SqliteConnectString(*source.path);
  if (source.connect) return ResolveSecret(*source.connect, "--connect");
  if (auto fromEnvironment = ConnectFromEnvironment()) return *fromEnvironment;
  throw LaunchError(command + ": give PATH or --connect CONN, or set OSTREL_CONNECT (see ostrel " + command +
                    " --help)");
}

ReadOnlyAccountSet::ReadOnlyAccountSet(const std::string& connectString) {
  const contracts::ConnectionSettings settings = contracts::ParseConnectionString(connectString);
  m_identity = contracts::AccountSetIdentity(settings);
  m_shownName = settings.engine == contracts::Engine::PostgreSQL ? m_identity : settings.dataSource;
  try {
    m_connection = contracts::OpenConnectionReadOnly(connectString);
  } catch (const platform::Error& error) {
    if (error.Number() != contracts::kErrHotJournal) throw;
    if (!MayWrite(settings.dataSource)) {
      // clang-format off
      throw platform::Error(contracts::kErrHotJournal, platform::ErrorText("%1 旁留有一次中断的保存的日志 %2。已保存的数据完好，但只读打开无法回滚这个日志，而您不能写这个文件或它所在的文件夹：请由能写它们的用户运行一次 ostrel check（它先回滚日志），然后再试。",
          {settings.dataSource, settings.dataSource + "-journal"}), error.Source());
      // clang-format on
    }
    // SQLite rolls a hot journal back on the first read of a connection that
    // may write, and only when the journal is hot (no writer holds the file).
    contracts::OpenConnection(connectString).reset();
    m_connection = contracts::OpenConnectionReadOnly(connectString);
    m_rolledBack = true;
  }
  // One snapshot for the whole read, no write lock.
  m_connection->BeginReadOnly();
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

void ReadOnlyAccountSet::RequireAccountSetTables() {
  m_connection->Query("SELECT FYear FROM t_PeriodDate WHERE 1 = 0");
  m_connection->Query("SELECT FKey FROM t_SystemProfile WHERE 1 = 0");
}

std::string RolledBackNotice(const ReadOnlyAccountSet& accountSet, const LauncherTexts& texts) {
  return texts.FormatResString(
      "提示：%1 旁留有一次中断的保存的日志，已先把它回滚：中断的保存没有留下任何改动，已保存的数据完好。",
      {accountSet.ShownName()});
}

}  // namespace ostrel::app
