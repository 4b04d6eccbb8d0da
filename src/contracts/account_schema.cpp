#include "contracts/account_schema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "contracts/connection_string.h"
#include "contracts/dialect.h"
#include "contracts/sqlite_engine.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.AccountSchema";
constexpr int32_t kDefaultMultiplier = 12;  // a new account set has 12 periods a year

struct ColumnTypes {
  const char* integer;
  const char* date;
  const char* text;
  const char* amount;
};

ColumnTypes TypesFor(Engine engine) {
  if (engine == Engine::PostgreSQL) return {"integer", "timestamp", "text", "numeric(19,4)"};
  // DATETIME: text in SQLite (no conversion applies to "YYYY-MM-DD ..."),
  // and the declared type by which the engine reads dates back alike.
  return {"INTEGER", "DATETIME", "TEXT", "REAL"};
}

// Names are unquoted so that every engine folds them and "t_perioddate",
// "t_PeriodDate" and "T_PeriodDate" all name the same table.
std::vector<Statement> CreateTables(Engine engine) {
  const ColumnTypes t = TypesFor(engine);
  const std::string integer = t.integer;
  const std::string amount = std::string(t.amount) + " NOT NULL DEFAULT 0";
  return {
      {"CREATE TABLE t_PeriodDate (FYear " + integer + " NOT NULL, FPeriod " + integer + " NOT NULL, FStartDate " +
           t.date + ", FEndDate " + t.date + ", PRIMARY KEY (FYear, FPeriod))",
       {}},
      {"CREATE TABLE t_SystemProfile (FCategory " + std::string(t.text) + " NOT NULL, FKey " + t.text +
           " NOT NULL, FValue " + t.text + ", FReadonly " + integer +
           " NOT NULL DEFAULT 0, PRIMARY KEY (FCategory, FKey))",
       {}},
      {"CREATE TABLE ICBal (FYear " + integer + " NOT NULL, FPeriod " + integer + " NOT NULL, FAccountID " + integer +
           " NOT NULL DEFAULT 0, FCurrencyID " + integer + " NOT NULL DEFAULT 0, FBeginBalance " + amount +
           ", FDebit " + amount + ", FCredit " + amount + ", FEndBalance " + amount + ")",
       {}},
  };
}

bool TableExists(Connection& connection, const char* lowerName) {
  const char* sql = connection.GetEngine() == Engine::PostgreSQL
                        ? "SELECT 1 FROM pg_catalog.pg_class WHERE oid = to_regclass(?) AND relkind IN ('r', 'p', 'v')"
                        : "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = ?";
  return !connection.Query(sql, {lowerName}, 1)->Eof();
}

// Removes the file it created unless Keep is called.
class CreatedFile {
 public:
  explicit CreatedFile(std::string path) : m_path(std::move(path)) {}
  ~CreatedFile() {
    if (!m_kept) {
      std::error_code ignored;
      std::filesystem::remove(m_path, ignored);
    }
  }
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
  void Keep() { m_kept = true; }

 private:
  std::string m_path;
  bool m_kept = false;
};

}  // namespace

void CreateAccountSchema(Connection& connection) {
  for (const char* table : {"t_perioddate", "t_systemprofile", "icbal", "perioddate"}) {
    if (TableExists(connection, table)) {
      throw platform::Error(platform::kErrDatabase,
                            platform::ErrorText("数据库中已有表 %1：账套只能建在空数据库中", {table}), kSource);
    }
  }
  Transaction transaction(connection);
  connection.ExecuteBatch(CreateTables(connection.GetEngine()));
  connection.ExecuteBatch(connection.GetDialect().RebuildBalanceCheck(connection, kDefaultMultiplier));
  transaction.Commit();
}

std::unique_ptr<Connection> CreateAccountSet(std::string_view connectionString) {
  const ConnectionSettings settings = ParseConnectionString(connectionString);
  if (settings.engine != Engine::SQLite) {
    auto connection = OpenConnection(connectionString);
    CreateAccountSchema(*connection);
    return connection;
  }

  CheckSqlitePath(settings.dataSource);
  // O_EXCL: an existing file, or a link put in its place, is never opened.
  const int fd = ::open(settings.dataSource.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    throw platform::Error(platform::kErrDatabase,
                          platform::ErrorText("无法创建账套文件 %1", {settings.dataSource}, std::strerror(error)),
                          kSource);
  }
  ::close(fd);
  CreatedFile created(settings.dataSource);
  auto connection = OpenConnection(connectionString);
  CreateAccountSchema(*connection);
  created.Keep();
  return connection;
}

}  // namespace ostrel::contracts
