#include "contracts/account_schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "contracts/connection_string.h"
#include "contracts/dialect.h"
#include "contracts/engine_registry.h"
#include "contracts/period_number_index.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.AccountSchema";
constexpr int32_t kDefaultMultiplier = 12;  // a new account set has 12 periods a year

// Names are unquoted so that every engine folds them and "t_perioddate",
// "t_PeriodDate" and "T_PeriodDate" all name the same table.
std::vector<Statement> CreateTables(const ColumnTypes& t) {
  const std::string& integer = t.integer;
  const std::string amount = t.amount + " NOT NULL DEFAULT 0";
  return {
      {"CREATE TABLE t_PeriodDate (FYear " + integer + " NOT NULL, FPeriod " + integer + " NOT NULL, FStartDate " +
           t.date + ", FEndDate " + t.date + ", PRIMARY KEY (FYear, FPeriod))",
       {}},
      {"CREATE TABLE t_SystemProfile (FCategory " + t.text + " NOT NULL, FKey " + t.text + " NOT NULL, FValue " +
           t.text + ", FReadonly " + integer + " NOT NULL DEFAULT 0, PRIMARY KEY (FCategory, FKey))",
       {}},
      {"CREATE TABLE ICBal (FYear " + integer + " NOT NULL, FPeriod " + integer + " NOT NULL, FAccountID " + integer +
           " NOT NULL DEFAULT 0, FCurrencyID " + integer + " NOT NULL DEFAULT 0, FBeginBalance " + amount +
           ", FDebit " + amount + ", FCredit " + amount + ", FEndBalance " + amount + ")",
       {}},
      {kCreatePeriodNumberIndex, {}},
  };
}

// A file being built, removed with its journals unless Keep is called.
class CreatedFile {
 public:
  explicit CreatedFile(std::string path) : m_path(std::move(path)) {}
  ~CreatedFile() {
    if (m_kept) return;
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(m_path + suffix, ignored);
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
  const std::string& Path() const { return m_path; }
  void Keep() { m_kept = true; }

 private:
  std::string m_path;
  bool m_kept = false;
};

[[noreturn]] void CannotCreate(const std::string& path, int error) {
  throw platform::Error(platform::kErrDatabase,
                        platform::ErrorText("无法创建账套文件 %1", {path}, std::strerror(error)), kSource);
}

// A new, empty file beside `path` whose name no account set uses: a dot, the
// file's name and a random tail.
std::string CreateTemporaryBeside(const std::string& path) {
  const std::filesystem::path target(path);
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".init-XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) CannotCreate(path, errno);
  ::fchmod(fd, 0644);
  ::close(fd);
  return pattern;
}

// Puts the finished file in place under its name, never over an existing
// file (a link cannot replace one), and makes the new name durable.
void PublishAt(const std::string& temporary, const std::string& path) {
  if (::link(temporary.c_str(), path.c_str()) != 0) CannotCreate(path, errno);
  ::unlink(temporary.c_str());
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

void CreateAccountSchema(Connection& connection) {
  const Dialect& dialect = connection.GetDialect();
  for (const char* table : {"t_perioddate", "t_systemprofile", "icbal", "perioddate"}) {
    if (dialect.TableExists(connection, table)) {
      throw platform::Error(platform::kErrDatabase,
                            platform::ErrorText("数据库中已有表 %1：账套只能建在空数据库中", {table}), kSource);
    }
  }
  Transaction transaction(connection);
  connection.ExecuteBatch(CreateTables(dialect.Types()));
  connection.ExecuteBatch(dialect.RebuildBalanceCheck(connection, kDefaultMultiplier));
  transaction.Commit();
}

std::unique_ptr<Connection> CreateAccountSet(std::string_view connectionString, const AccountSetFill& fill) {
  const ConnectionSettings settings = ParseConnectionString(connectionString);
  if (settings.engine != Engine::SQLite) {
    auto connection = OpenConnection(connectionString);
    CreateAccountSchema(*connection);
    if (fill) fill(*connection);
    return connection;
  }

  // The account set is built in a file of its own and appears under its name
  // only when complete: a creation that was killed or failed leaves no file
  // there that would block the next one or open as an old account set.
  CheckSqlitePath(settings.dataSource);
  std::error_code ec;
  if (std::filesystem::symlink_status(settings.dataSource, ec).type() != std::filesystem::file_type::not_found) {
    CannotCreate(settings.dataSource, EEXIST);
  }
  CreatedFile created(CreateTemporaryBeside(settings.dataSource));
  {
    ConnectionSettings inTemporary = settings;
    inTemporary.dataSource = created.Path();
    auto building = RegisteredEngine(Engine::SQLite).open(inTemporary);
    CreateAccountSchema(*building);
    if (fill) fill(*building);
  }
  PublishAt(created.Path(), settings.dataSource);
  created.Keep();
  return OpenConnection(connectionString);
}

}  // namespace ostrel::contracts
