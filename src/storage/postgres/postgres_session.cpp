// Opening a session: every setting reaches libpq as its own keyword
// (PQconnectdbParams, expand_dbname 0), so a database name that looks like
// "key=value" pairs or a URI stays a name, and a password holding " host=..."
// stays a password; a refused login is told in our own sentence, with
// libpq's text only where it cannot carry the password.
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "contracts/connection_string.h"
#include "contracts/wait_limits.h"
#include "platform/error.h"
#include "platform/text.h"
#include "storage/postgres/postgres_connection.h"
#include "storage/postgres/postgres_engine.h"

namespace ostrel::storage {

namespace {

using contracts::ConnectionLockTimeoutMs;
using contracts::ConnectionSettings;
using contracts::ConnectTimeoutSeconds;

constexpr const char* kSource = "ostrel.PostgreSQL";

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

std::unique_ptr<contracts::Connection> Open(const ConnectionSettings& settings) {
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
  PgConnPtr conn(PQconnectdbParams(keywords.data(), values.data(), 0));
  if (!conn)
    throw platform::Error(platform::kErrDatabase, platform::ErrorText("内存不足，无法连接 PostgreSQL 服务器。"),
                          kSource);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    // A server that does not answer within the connect timeout is told as
    // such: no save of another user holds a connection back, so the busy
    // message would send the person to wait for one that is not there.
    // libpq's wording of the expiry depends on its version and language, the
    // time it took does not.
    const bool timedOut = std::chrono::steady_clock::now() - started >=
                          std::chrono::seconds(timeoutSeconds) - std::chrono::milliseconds(250);
    if (timedOut) {
      throw platform::Error(contracts::kErrServerNoAnswer,
                            platform::ErrorText("PostgreSQL 服务器没有在 %1 秒内应答：请检查 Host 和 Port，稍后再试。",
                                                {std::to_string(timeoutSeconds)}),
                            kSource);
    }
    throw platform::Error(platform::kErrDatabase, ConnectFailure(conn.get(), settings), kSource);
  }
  PQsetNoticeProcessor(conn.get(), IgnoreNotice, nullptr);
  // Timestamps read back as "YYYY-MM-DD HH:MM:SS", the form the callers parse.
  // No statement of the connection waits for a lock longer than the
  // connection's lock timeout; a save sets its own for its transaction.
  const std::string setup =
      "SET DateStyle TO ISO, YMD; SET lock_timeout TO " + std::to_string(ConnectionLockTimeoutMs());
  PgResultPtr result(PQexec(conn.get(), setup.c_str()));
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
    throw platform::Error(platform::kErrDatabase,
                          platform::ErrorText("无法设置 PostgreSQL 会话的日期格式。", {},
                                              StripTrailingNewlines(PQerrorMessage(conn.get()))),
                          kSource);
  }
  return MakePostgresConnection(std::move(conn));
}

}  // namespace

}  // namespace ostrel::storage

// The module's only export (the rest is hidden); errors leave it as
// platform::Error, whose type the module shares with libostrel_platform.so.
extern "C" __attribute__((visibility("default"))) ostrel::contracts::Connection* ostrel_pg_open(
    const ostrel::contracts::ConnectionSettings& settings) {
  return ostrel::storage::Open(settings).release();
}
