#include "contracts/postgres_engine.h"

#include <libpq-fe.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "contracts/dialect.h"
#include "contracts/engine_values.h"
#include "contracts/fault_injection.h"
#include "contracts/memory_recordset.h"
#include "contracts/save_scope.h"
#include "contracts/wait_limits.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.PostgreSQL";
constexpr const char* kSavepoint = "ostrel_batch";
constexpr const char* kSqlStateUndefinedTable = "42P01";
constexpr const char* kSqlStateLockNotAvailable = "55P03";

// Type OIDs of the catalogue (pg_type.h), fixed across server versions.
constexpr Oid kOidBool = 16;
constexpr Oid kOidInt8 = 20;
constexpr Oid kOidInt2 = 21;
constexpr Oid kOidInt4 = 23;
constexpr Oid kOidFloat4 = 700;
constexpr Oid kOidFloat8 = 701;
constexpr Oid kOidNumeric = 1700;

struct ConnCloser {
  void operator()(PGconn* conn) const noexcept { PQfinish(conn); }
};
struct ResultClearer {
  void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnCloser>;
using ResultPtr = std::unique_ptr<PGresult, ResultClearer>;

std::string StripTrailingNewlines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// libpq's message may be shown only when it cannot carry any part of the
// password: not the password itself (nor, for one of four characters or more,
// any four characters in a row of it), and no other value that looks as if a
// password had been typed into it (a missing ';' before "Password=" leaves the
// password inside the host or the user name, which libpq quotes). A value
// with a blank or an '=' in it looks so whatever the key was spelt like: no
// host, port or role name of a working string holds one, and losing libpq's
// detail for an odd database name costs nothing but the detail.
bool MayShowLibpqText(const std::string& text, const ConnectionSettings& settings) {
  if (settings.password && !settings.password->empty()) {
    const std::string& password = *settings.password;
    if (password.size() < 4) {
      if (text.find(password) != std::string::npos) return false;
    } else {
      for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
        if (text.find(password.substr(at, 4)) != std::string::npos) return false;
      }
    }
  }
  for (const std::optional<std::string>& value : {settings.host, settings.port, settings.database, settings.user}) {
    if (!value) continue;
    if (platform::FindNoCase(*value, "password") != std::string::npos ||
        platform::FindNoCase(*value, "pwd") != std::string::npos || value->find_first_of(" \t=") != std::string::npos) {
      return false;
    }
  }
  return true;
}

// Our own sentence for the kind of failure; libpq's text, where it may be
// shown, follows as the detail. The kinds are read from libpq's English
// messages; under another client locale the general sentence stands.
platform::ComposedText ConnectFailure(PGconn* conn, const ConnectionSettings& settings) {
  const std::string message = StripTrailingNewlines(PQerrorMessage(conn));
  const auto has = [&](const char* part) { return message.find(part) != std::string::npos; };
  platform::ComposedText text = platform::ErrorText("无法连接到 PostgreSQL 服务器。");
  if (PQconnectionNeedsPassword(conn) != 0) {
    text = platform::ErrorText("PostgreSQL 服务器要求密码，但连接字符串中没有 Password。");
  } else if (has("authentication failed") || (has("role \"") && has("does not exist"))) {
    text = platform::ErrorText("PostgreSQL 服务器拒绝了登录：请检查 User ID 和 Password。");
  } else if (has("database \"") && has("does not exist")) {
    text = platform::ErrorText("PostgreSQL 服务器上没有连接字符串中 Database 所指的数据库。");
  } else if (has("could not translate host name")) {
    text = platform::ErrorText("找不到连接字符串中 Host 所指的服务器。");
  } else if (has("invalid port") || has("invalid integer value")) {
    text = platform::ErrorText("连接字符串中的 Port 不是有效的端口号。");
  } else if (has("timeout expired")) {
    text = platform::ErrorText("连接 PostgreSQL 服务器超时：请检查 Host 和 Port。");
  } else if (has("Connection refused") || has("No such file or directory")) {
    text = platform::ErrorText("无法连接到 PostgreSQL 服务器：请检查 Host 和 Port，以及服务器是否在运行。");
  }
  if (MayShowLibpqText(message, settings)) text.detail = message;
  return text;
}

void IgnoreNotice(void*, const char*) {}

platform::Variant FieldValue(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) return platform::Variant::Null();
  const char* text = PQgetvalue(result, row, column);
  const std::string_view view(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
  switch (PQftype(result, column)) {
    case kOidBool:
      return view == "t";
    case kOidInt2:
    case kOidInt4:
    case kOidInt8: {
      int64_t value = 0;
      if (std::from_chars(view.data(), view.data() + view.size(), value).ec == std::errc()) return WholeNumber(value);
      break;
    }
    case kOidFloat4:
    case kOidFloat8:
    case kOidNumeric: {
      double value = 0;
      if (std::from_chars(view.data(), view.data() + view.size(), value).ec == std::errc()) return value;
      break;
    }
    default:
      break;
  }
  return std::string(view);
}

// True when the statement is a query that can stand as a subquery in FROM.
bool IsPlainQuery(std::string_view sql) {
  std::size_t start = 0;
  while (start < sql.size() &&
         (sql[start] == ' ' || sql[start] == '\t' || sql[start] == '\r' || sql[start] == '\n' || sql[start] == '(')) {
    ++start;
  }
  std::size_t end = start;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end])) != 0) ++end;
  const std::string_view word = sql.substr(start, end - start);
  return platform::EqualsNoCase(word, "SELECT") || platform::EqualsNoCase(word, "WITH") ||
         platform::EqualsNoCase(word, "VALUES");
}

// The query limited on the server, so that a caller reading a few rows of a
// long result does not fetch all of it. The number is the caller's count,
// never outside text; the newlines keep a trailing comment from swallowing
// the closing parenthesis.
std::string LimitedQuery(std::string_view sql, int maxRows) {
  while (!sql.empty() &&
         (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\t' || sql.back() == '\r' || sql.back() == '\n')) {
    sql.remove_suffix(1);
  }
  return "SELECT * FROM (\n" + std::string(sql) + "\n) AS ostrel_limited LIMIT " + std::to_string(maxRows);
}

std::string NumberPlaceholders(std::string_view sql, int& count);

class PostgresConnection final : public Connection, public TransactionRequired {
 public:
  explicit PostgresConnection(ConnPtr conn) : m_conn(std::move(conn)) {}

  Engine GetEngine() const override { return Engine::PostgreSQL; }
  const Dialect& GetDialect() const override { return DialectFor(Engine::PostgreSQL); }

  std::unique_ptr<Recordset> Query(std::string_view sql, const Params& params, int maxRows) override {
    ResultPtr result = maxRows >= 0 && IsPlainQuery(sql) ? Run(LimitedQuery(sql, maxRows), params) : Run(sql, params);
    const int columns = PQnfields(result.get());
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) names.emplace_back(PQfname(result.get(), i));
    int count = PQntuples(result.get());
    if (maxRows >= 0 && maxRows < count) count = maxRows;
    std::vector<MemoryRecordset::Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
      MemoryRecordset::Row row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(FieldValue(result.get(), r, c));
      rows.push_back(std::move(row));
    }
    return std::make_unique<MemoryRecordset>(std::move(names), std::move(rows));
  }

  int64_t Execute(std::string_view sql, const Params& params) override {
    ResultPtr result = Run(sql, params);
    const char* changed = PQcmdTuples(result.get());
    return changed == nullptr || *changed == '\0' ? 0 : std::strtoll(changed, nullptr, 10);
  }

  void ExecuteBatch(const std::vector<Statement>& statements) override {
    const bool nested = InTransaction();
    if (nested) {
      Run(std::string("SAVEPOINT ") + kSavepoint, {});
    } else {
      Begin();
    }
    try {
      for (const auto& statement : statements) Run(statement.sql, statement.params);
      if (nested) {
        Run(std::string("RELEASE SAVEPOINT ") + kSavepoint, {});
      } else {
        Commit();
      }
    } catch (...) {
      if (nested) {
        RunQuietly(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        RunQuietly(std::string("RELEASE SAVEPOINT ") + kSavepoint);
      } else {
        Rollback();
      }
      throw;
    }
  }

  void Begin() override {
    if (InTransaction()) throw platform::Error(platform::kErrInvalidCall, "a transaction is already open", kSource);
    Run("BEGIN", {});
  }

  // The server answers COMMIT of a transaction that a failed statement aborted
  // with ROLLBACK; that is a failure, not a commit.
  void Commit() override {
    if (Lost()) {
      throw platform::Error(kErrConnectionLost, "the connection to the server was lost before the commit", kSource);
    }
    if (!InTransaction()) throw platform::Error(platform::kErrInvalidCall, "no transaction is open", kSource);
    ResultPtr result;
    try {
      result = Run("COMMIT", {});
    } catch (const platform::Error& error) {
      // The server may have committed before the connection broke.
      if (Lost()) throw platform::Error(kErrCommitOutcomeUnknown, error.Description(), kSource);
      throw;
    }
    if (std::string_view(PQcmdStatus(result.get())) == "ROLLBACK") {
      // Reached when a step that may fail was skipped after a failed
      // statement: the person sees this, so it is one of our sentences.
      throw platform::Error(platform::kErrDatabase, platform::ErrorText("数据库事务失败，所做的修改已全部撤销"),
                            kSource);
    }
  }

  void Rollback() noexcept override {
    if (InTransaction()) RunQuietly("ROLLBACK");
  }

  bool InTransaction() const override {
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
  }

  void RequireTransaction(bool required) noexcept override { m_transactionRequired = required; }

  bool Lost() const noexcept override { return PQstatus(m_conn.get()) == CONNECTION_BAD; }

 private:
  ResultPtr Run(std::string_view sql, const Params& params) {
    CountStatement(sql);
    if (m_transactionRequired && !InTransaction()) {
      throw platform::Error(platform::kErrDatabase, "the save's transaction has ended; nothing more is written",
                            kSource);
    }
    int count = 0;
    const std::string numbered = NumberPlaceholders(sql, count);
    if (count != static_cast<int>(params.size())) {
      throw platform::Error(
          platform::kErrInvalidCall,
          "the statement takes " + std::to_string(count) + " parameters, " + std::to_string(params.size()) + " given",
          kSource);
    }
    std::vector<std::optional<std::string>> texts;
    texts.reserve(params.size());
    for (const auto& param : params) texts.push_back(ParameterText(param));
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const auto& text : texts) values.push_back(text ? text->c_str() : nullptr);

    // Parameter types are left to the server (OID 0), so that a text reaches a
    // timestamp column and "1" a Boolean or an integer column alike.
    ResultPtr result(PQexecParams(m_conn.get(), numbered.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
    if (!result) Raise(nullptr);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Raise(result.get());
    return result;
  }

  [[noreturn]] void Raise(const PGresult* result) const {
    std::string description;
    int32_t number = platform::kErrDatabase;
    if (result != nullptr) {
      const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
      if (state != nullptr && std::string_view(state) == kSqlStateUndefinedTable) number = platform::kErrTableMissing;
      if (state != nullptr && std::string_view(state) == kSqlStateLockNotAvailable) number = kErrLockTimeout;
      if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) description = primary;
    }
    if (Lost()) number = kErrConnectionLost;
    if (description.empty()) description = StripTrailingNewlines(PQerrorMessage(m_conn.get()));
    // The server's own text follows our sentence untranslated.
    if (description.empty()) throw platform::Error(number, platform::ErrorText("数据库语句执行失败"), kSource);
    throw platform::Error(number, platform::ErrorText("数据库语句执行失败", {}, description), kSource);
  }

  void RunQuietly(const char* sql) noexcept { PQclear(PQexec(m_conn.get(), sql)); }
  void RunQuietly(const std::string& sql) noexcept { RunQuietly(sql.c_str()); }

  ConnPtr m_conn;
  bool m_transactionRequired = false;
};

// The statement with its '?' placeholders numbered $1, $2, ...; answers the
// count through `count`.
std::string NumberPlaceholders(std::string_view sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 8);
  count = 0;
  std::size_t i = 0;
  const auto copyUntil = [&](std::string_view end, bool backslashEscapes) {
    while (i < sql.size()) {
      if (backslashEscapes && sql[i] == '\\' && i + 1 < sql.size()) {
        out += sql.substr(i, 2);
        i += 2;
        continue;
      }
      if (sql.substr(i, end.size()) == end) {
        out += end;
        i += end.size();
        // A doubled quote is an escaped quote inside the literal.
        if (end.size() == 1 && end != "\n" && i < sql.size() && sql[i] == end[0]) {
          out += sql[i++];
          continue;
        }
        return;
      }
      out += sql[i++];
    }
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'') {
      const bool escaped = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e');
      out += sql[i++];
      copyUntil("'", escaped);
    } else if (c == '"') {
      out += sql[i++];
      copyUntil("\"", false);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      copyUntil("\n", false);
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      out += sql.substr(i, 2);
      i += 2;
      copyUntil("*/", false);
    } else if (c == '?') {
      out += '$' + std::to_string(++count);
      ++i;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

std::unique_ptr<Connection> Open(const ConnectionSettings& settings) {
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  const auto add = [&](const char* keyword, const std::optional<std::string>& value) {
    if (!value) return;
    keywords.push_back(keyword);
    values.push_back(value->c_str());
  };
  add("host", settings.host);
  add("port", settings.port);
  add("dbname", settings.database);
  add("user", settings.user);
  add("password", settings.password);
  static const std::optional<std::string> encoding = "UTF8";
  static const std::optional<std::string> application = "ostrel";
  const int timeoutSeconds = ConnectTimeoutSeconds();
  const std::optional<std::string> timeout = std::to_string(timeoutSeconds);
  add("client_encoding", encoding);
  add("connect_timeout", timeout);
  add("application_name", application);
  // The server itself refuses every write of a read-only session.
  static const std::optional<std::string> readOnly = "-c default_transaction_read_only=on";
  if (settings.readOnly) add("options", readOnly);
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  const auto started = std::chrono::steady_clock::now();
  ConnPtr conn(PQconnectdbParams(keywords.data(), values.data(), 0));
  if (!conn)
    throw platform::Error(platform::kErrDatabase, platform::ErrorText("内存不足，无法连接 PostgreSQL 服务器。"),
                          kSource);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    // A server that does not answer within the connect timeout is busy (or
    // gone) as far as the person can tell; libpq's wording of the expiry
    // depends on its version and language, the time it took does not.
    const bool timedOut = std::chrono::steady_clock::now() - started >=
                          std::chrono::seconds(timeoutSeconds) - std::chrono::milliseconds(250);
    throw platform::Error(timedOut ? kErrLockTimeout : platform::kErrDatabase, ConnectFailure(conn.get(), settings),
                          kSource);
  }
  PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
  // Timestamps read back as "YYYY-MM-DD HH:MM:SS", the form the callers parse.
  // No statement of the connection waits for a lock longer than the
  // connection's lock timeout; a save sets its own for its transaction.
  const std::string setup =
      "SET DateStyle TO ISO, YMD; SET lock_timeout TO " + std::to_string(ConnectionLockTimeoutMs());
  ResultPtr result(PQexec(conn.get(), setup.c_str()));
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
    throw platform::Error(platform::kErrDatabase,
                          platform::ErrorText("无法设置 PostgreSQL 会话的日期格式。", {},
                                              StripTrailingNewlines(PQerrorMessage(conn.get()))),
                          kSource);
  }
  return std::make_unique<PostgresConnection>(std::move(conn));
}

}  // namespace

}  // namespace ostrel::contracts

// The module's only export (the rest is hidden); errors leave it as
// platform::Error, whose type the module shares with libostrel_platform.so.
extern "C" __attribute__((visibility("default"))) ostrel::contracts::Connection* ostrel_pg_open(
    const ostrel::contracts::ConnectionSettings& settings) {
  return ostrel::contracts::Open(settings).release();
}
