#include "storage/postgres/postgres_connection.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "contracts/dialect.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/connection_base.h"
#include "storage/engine_values.h"
#include "storage/memory_recordset.h"
#include "storage/postgres/postgres_placeholders.h"

namespace ostrel::storage {

std::string StripTrailingNewlines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

namespace {

using contracts::Connection;
using contracts::Dialect;
using contracts::DialectFor;
using contracts::Engine;
using contracts::kErrConnectionLost;
using contracts::kErrLockTimeout;
using contracts::Params;
using contracts::Recordset;

constexpr const char* kSource = "ostrel.PostgreSQL";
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

using ResultPtr = PgResultPtr;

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

class PostgresConnection final : public ConnectionBase {
 public:
  explicit PostgresConnection(PgConnPtr conn) : ConnectionBase(kSource), m_conn(std::move(conn)) {}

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

  // Kept until the next statement, before which they all go in one
  // pipeline. The statement hook sees the statement now, where Execute would
  // send it, and `ifNoRow` when it runs.
  void ExecuteDeferred(std::string_view sql, const Params& params,
                       const std::optional<contracts::Statement>& ifNoRow) override {
    if (!InTransaction()) {
      if (Execute(sql, params) == 0 && ifNoRow) Execute(ifNoRow->sql, ifNoRow->params);
      return;
    }
    BeforeStatement(sql);
    m_deferred.push_back({Prepare(sql, params), ifNoRow});
  }

  bool InTransaction() const override {
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
  }

  bool Lost() const noexcept override { return PQstatus(m_conn.get()) == CONNECTION_BAD; }

 private:
  const char* BeginStatement() const override { return "BEGIN"; }
  // One snapshot for the whole transaction.
  const char* ReadOnlyBeginStatement() const override { return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"; }

  void RunControl(const std::string& sql) override { Run(sql, {}); }

  void SendDeferred() override {
    if (!m_deferred.empty()) RunDeferred();
  }

  // The server answers COMMIT of a transaction that a failed statement aborted
  // with ROLLBACK; that is a failure, not a commit.
  void SendCommit() override {
    ResultPtr result = Run("COMMIT", {});
    if (std::string_view(PQcmdStatus(result.get())) == "ROLLBACK") {
      // Reached when a step that may fail was skipped after a failed
      // statement: the person sees this, so it is one of our sentences.
      throw platform::Error(platform::kErrDatabase, platform::ErrorText("数据库事务失败，所做的修改已全部撤销"),
                            kSource);
    }
  }

  // The way out of a failure: what was deferred goes with the transaction or
  // savepoint being given up.
  void RunQuietly(const std::string& sql) noexcept override {
    m_deferred.clear();
    PQclear(PQexec(m_conn.get(), sql.c_str()));
  }

  // A statement with its placeholders numbered and its parameters as text.
  struct Prepared {
    std::string sql;
    std::vector<std::optional<std::string>> texts;

    std::vector<const char*> Values() const {
      std::vector<const char*> values;
      values.reserve(texts.size());
      for (const auto& text : texts) values.push_back(text ? text->c_str() : nullptr);
      return values;
    }
  };

  static Prepared Prepare(std::string_view sql, const Params& params) {
    int count = 0;
    Prepared prepared{NumberPlaceholders(sql, count), {}};
    if (count != static_cast<int>(params.size())) {
      throw platform::Error(
          platform::kErrInvalidCall,
          "the statement takes " + std::to_string(count) + " parameters, " + std::to_string(params.size()) + " given",
          kSource);
    }
    prepared.texts.reserve(params.size());
    for (const auto& param : params) prepared.texts.push_back(ParameterText(param));
    return prepared;
  }

  ResultPtr Run(std::string_view sql, const Params& params) {
    // What was deferred runs first, and the statement hook sees it in that
    // order.
    if (!m_deferred.empty()) RunDeferred();
    BeforeStatement(sql);
    const Prepared prepared = Prepare(sql, params);
    const std::vector<const char*> values = prepared.Values();
    // Parameter types are left to the server (OID 0), so that a text reaches a
    // timestamp column and "1" a Boolean or an integer column alike.
    ResultPtr result(PQexecParams(m_conn.get(), prepared.sql.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0));
    if (!result) Raise(nullptr);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Raise(result.get());
    return result;
  }

  // The deferred statements in one pipeline: sent together, answered in
  // order. The server skips everything after a failure up to the pipeline's
  // end, so the first failure is the one raised. Then the `ifNoRow`
  // statements of those that changed no row, one by one.
  void RunDeferred() {
    std::vector<Deferred> batch = std::exchange(m_deferred, {});
    if (PQenterPipelineMode(m_conn.get()) != 1) Raise(nullptr);
    bool sent = true;
    for (const Deferred& deferred : batch) {
      const std::vector<const char*> values = deferred.statement.Values();
      if (PQsendQueryParams(m_conn.get(), deferred.statement.sql.c_str(), static_cast<int>(values.size()), nullptr,
                            values.data(), nullptr, nullptr, 0) != 1) {
        sent = false;
        break;
      }
    }
    if (sent && PQpipelineSync(m_conn.get()) != 1) sent = false;
    ResultPtr failure;
    std::vector<const contracts::Statement*> fallbacks;
    std::size_t answered = 0;  // statements whose results have ended
    bool gotResult = false;    // a result of the current statement came
    while (sent) {
      ResultPtr result(PQgetResult(m_conn.get()));
      if (!result) {
        // The end of one statement's results.
        if (PQstatus(m_conn.get()) == CONNECTION_BAD) break;
        if (gotResult) ++answered;
        gotResult = false;
        continue;
      }
      const ExecStatusType status = PQresultStatus(result.get());
      if (status == PGRES_PIPELINE_SYNC) break;
      gotResult = true;
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const char* changed = PQcmdTuples(result.get());
        const bool noRow = changed == nullptr || *changed == '\0' || std::string_view(changed) == "0";
        if (answered < batch.size() && noRow && batch[answered].ifNoRow) {
          fallbacks.push_back(&*batch[answered].ifNoRow);
        }
      } else if (status != PGRES_PIPELINE_ABORTED && !failure) {
        failure = std::move(result);
      }
    }
    PQexitPipelineMode(m_conn.get());
    if (!sent) Raise(nullptr);
    if (failure) Raise(failure.get());
    for (const contracts::Statement* fallback : fallbacks) Execute(fallback->sql, fallback->params);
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

  struct Deferred {
    Prepared statement;
    std::optional<contracts::Statement> ifNoRow;
  };

  PgConnPtr m_conn;
  std::vector<Deferred> m_deferred;  // ExecuteDeferred's statements not yet sent
};

}  // namespace

std::unique_ptr<Connection> MakePostgresConnection(PgConnPtr conn) {
  return std::make_unique<PostgresConnection>(std::move(conn));
}

}  // namespace ostrel::storage
