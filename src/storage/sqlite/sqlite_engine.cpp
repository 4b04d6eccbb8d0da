#include "storage/sqlite/sqlite_engine.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>

#include "contracts/connection_string.h"
#include "contracts/dialect.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/connection_base.h"
#include "storage/engine_values.h"
#include "storage/memory_recordset.h"

namespace ostrel::storage {

namespace {

constexpr const char* kSource = "ostrel.SQLite";
constexpr int kBusyTimeoutMs = 5000;

// Debian's library is built to read file names as URIs by default. Turning that
// off must happen before the library initialises; when another user in the
// process got there first the setting cannot change, which is why
// CheckSqlitePath refuses "file:" names on its own as well.
}  // namespace

void ConfigureSqliteOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_URI, 0);
    sqlite3_initialize();
  });
}

namespace {

using contracts::CheckSqlitePath;
using contracts::Connection;
using contracts::Dialect;
using contracts::Engine;
using contracts::kErrLockTimeout;
using contracts::Params;
using contracts::Recordset;

struct DbCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

bool OnlyBlanksOrSemicolons(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != ';' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

platform::Variant ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return platform::Variant::Null();
    case SQLITE_INTEGER:
      return WholeNumber(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int bytes = sqlite3_column_bytes(stmt, column);
      std::string value(text == nullptr ? "" : text, static_cast<std::size_t>(bytes));
      // SQLite keeps a date as the text it was given ("2009-01-31"); columns
      // declared DATETIME answer the database form as the server engine does.
      const char* declared = sqlite3_column_decltype(stmt, column);
      if (declared != nullptr && platform::EqualsNoCase(declared, "DATETIME")) {
        if (const auto date = platform::TryTextToDate(value)) return platform::DateToDbText(*date);
      }
      return value;
    }
  }
}

class SqliteConnection final : public ConnectionBase {
 public:
  explicit SqliteConnection(DbPtr db) : ConnectionBase(kSource), m_db(std::move(db)) {}

  Engine GetEngine() const override { return Engine::SQLite; }
  const Dialect& GetDialect() const override { return SqliteDialect(); }

  std::unique_ptr<Recordset> Query(std::string_view sql, const Params& params, int maxRows) override {
    StmtPtr stmt = Prepare(sql, params);
    const int columns = sqlite3_column_count(stmt.get());
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(stmt.get(), i);
      names.emplace_back(name == nullptr ? "" : name);
    }
    std::vector<MemoryRecordset::Row> rows;
    while (maxRows < 0 || static_cast<int>(rows.size()) < maxRows) {
      const int rc = sqlite3_step(stmt.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Raise();
      MemoryRecordset::Row row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int i = 0; i < columns; ++i) row.push_back(ColumnValue(stmt.get(), i));
      rows.push_back(std::move(row));
    }
    return std::make_unique<MemoryRecordset>(std::move(names), std::move(rows));
  }

  int64_t Execute(std::string_view sql, const Params& params) override {
    StmtPtr stmt = Prepare(sql, params);
    for (;;) {
      const int rc = sqlite3_step(stmt.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Raise();
    }
    return sqlite3_changes64(m_db.get());
  }

  bool InTransaction() const override { return sqlite3_get_autocommit(m_db.get()) == 0; }

 private:
  const char* BeginStatement() const override { return "BEGIN IMMEDIATE"; }
  // A read lock from the first read on, no write lock.
  const char* ReadOnlyBeginStatement() const override { return "BEGIN DEFERRED"; }

  void RunControl(const std::string& sql) override {
    BeforeStatement(sql);
    if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Raise();
  }

  void RunQuietly(const std::string& sql) noexcept override {
    sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, nullptr);
  }

  [[noreturn]] void Raise() const {
    const std::string message = sqlite3_errmsg(m_db.get());
    const int code = sqlite3_extended_errcode(m_db.get()) & 0xff;
    int32_t number = platform::kErrDatabase;
    if (message.rfind("no such table", 0) == 0) {
      number = platform::kErrTableMissing;
    } else if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
      number = kErrLockTimeout;
    }
    // SQLite's own text follows our sentence untranslated.
    throw platform::Error(number, platform::ErrorText("数据库语句执行失败", {}, message), kSource);
  }

  StmtPtr Prepare(std::string_view sql, const Params& params) {
    BeforeStatement(sql);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
      sqlite3_finalize(raw);
      Raise();
    }
    StmtPtr stmt(raw);
    if (!stmt) throw platform::Error(platform::kErrInvalidCall, "the statement is empty", kSource);
    if (tail != nullptr && tail < sql.data() + sql.size() &&
        !OnlyBlanksOrSemicolons(std::string(tail, sql.data() + sql.size()).c_str())) {
      throw platform::Error(platform::kErrInvalidCall, "the text holds more than one statement; run several as a batch",
                            kSource);
    }
    const int expected = sqlite3_bind_parameter_count(stmt.get());
    if (expected != static_cast<int>(params.size())) {
      throw platform::Error(platform::kErrInvalidCall,
                            "the statement takes " + std::to_string(expected) + " parameters, " +
                                std::to_string(params.size()) + " given",
                            kSource);
    }
    for (std::size_t i = 0; i < params.size(); ++i) Bind(stmt.get(), static_cast<int>(i) + 1, params[i]);
    return stmt;
  }

  void Bind(sqlite3_stmt* stmt, int index, const platform::Variant& value) {
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<double>(&value.Value())) {
      rc = sqlite3_bind_double(stmt, index, *number);
    } else if (const auto* b = std::get_if<bool>(&value.Value())) {
      rc = sqlite3_bind_int(stmt, index, *b ? 1 : 0);
    } else if (const auto* i16 = std::get_if<int16_t>(&value.Value())) {
      rc = sqlite3_bind_int(stmt, index, *i16);
    } else if (const auto* i32 = std::get_if<int32_t>(&value.Value())) {
      rc = sqlite3_bind_int(stmt, index, *i32);
    } else if (auto text = ParameterText(value)) {
      rc = sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt, index);
    }
    if (rc != SQLITE_OK) Raise();
  }

  DbPtr m_db;
};

// Only a plain file is an account set: opening a FIFO waits for a writer that
// never comes, and a device is read without end.
void RequireRegularFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return;  // a missing file fails on opening
  throw platform::Error(platform::kErrDatabase,
                        platform::ErrorText("%1 不是普通文件：账套必须是一个文件，不能是文件夹、管道或设备。", {path}),
                        kSource);
}

// Whether the file's header says WAL mode (bytes 18 and 19, the read and
// write versions, are 2), as a file another tool switched may be.
bool InWalMode(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char header[20] = {};
  if (!file.read(header, sizeof header)) return false;
  return std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16) && header[18] == 2 &&
         header[19] == 2;
}

bool NonEmptyFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// The file as a URI that asks for it to be read as immutable: every byte
// outside the unreserved set is escaped, so that no part of the name can be
// read as a query or a fragment.
std::string ImmutableUri(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::string name = ec ? path : absolute.lexically_normal().string();
  std::string uri = "file:";
  for (const unsigned char c : name) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      static const char* const kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri + "?immutable=1";
}

// A read-only reading of a WAL file would create its -wal and -shm files
// beside it, and fails where the folder cannot be written. When no -wal file
// with changes lies beside it, everything saved is in the file itself, which
// is then read as immutable: no locks, no files beside it. When one does, only
// a reading through its -shm sees those changes; with no -shm to read, the
// reading is refused with what to do rather than creating one.
int OpenReadOnly(const std::string& path, sqlite3** raw) {
  if (!InWalMode(path)) return sqlite3_open_v2(path.c_str(), raw, SQLITE_OPEN_READONLY, nullptr);
  if (!NonEmptyFile(path + "-wal")) {
    return sqlite3_open_v2(ImmutableUri(path).c_str(), raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  }
  if (::access((path + "-shm").c_str(), F_OK) != 0) {
    // clang-format off
    throw platform::Error(platform::kErrDatabase, platform::ErrorText("%1 是 WAL 模式的文件，旁边的 %2 里有尚未并入文件的改动：只读读取需要在它旁边创建 %3，而只读的命令不创建任何文件。请先用写它的程序把这些改动并入文件（例如用 sqlite3 对它执行 PRAGMA wal_checkpoint(TRUNCATE);），然后再试。",
        {path, path + "-wal", path + "-shm"}), kSource);
    // clang-format on
  }
  return sqlite3_open_v2(path.c_str(), raw, SQLITE_OPEN_READONLY, nullptr);
}

std::unique_ptr<Connection> OpenFile(const std::string& path, bool readOnly) {
  CheckSqlitePath(path);
  RequireRegularFile(path);
  ConfigureSqliteOnce();
  sqlite3* raw = nullptr;
  const int rc =
      readOnly ? OpenReadOnly(path, &raw) : sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbPtr db(raw);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    throw platform::Error(platform::kErrDatabase, platform::ErrorText("无法打开账套文件 %1", {path}, message), kSource);
  }
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  sqlite3_extended_result_codes(db.get(), 1);
  // The file is read lazily; a file that is not a database fails here, not on
  // the caller's first statement. A file another connection holds exclusively
  // for longer than the busy timeout is busy, as on any later statement.
  if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (sqlite3_extended_errcode(db.get()) == SQLITE_READONLY_ROLLBACK) {
      throw platform::Error(
          contracts::kErrHotJournal,
          platform::ErrorText("%1 旁留有一次中断的保存的日志：只读打开无法把它回滚，已保存的数据完好。", {path}),
          kSource);
    }
    const int code = sqlite3_extended_errcode(db.get()) & 0xff;
    throw platform::Error(code == SQLITE_BUSY || code == SQLITE_LOCKED ? kErrLockTimeout : platform::kErrDatabase,
                          platform::ErrorText("%1 不是可用的账套文件", {path}, sqlite3_errmsg(db.get())), kSource);
  }
  return std::make_unique<SqliteConnection>(std::move(db));
}

}  // namespace

}  // namespace ostrel::storage

namespace ostrel::storage {

std::unique_ptr<contracts::Connection> OpenSqlite(const contracts::ConnectionSettings& settings) {
  return OpenFile(settings.dataSource, settings.readOnly);
}

}  // namespace ostrel::storage
