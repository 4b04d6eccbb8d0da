// Hostile values inside a connection string stay values: a SQLite name never
// opens or creates another file than the one named, and a PostgreSQL value
// never adds a keyword (host, sslmode, dbname, service, ...) to the login.
// The server itself says what reached it: the session's server, client,
// database and user, or, for a login it refused, its log of the attempt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "platform/error.h"
#include "proof_report.h"
#include "support/account_sets.h"

namespace ostrel::proof {
namespace {

namespace fs = std::filesystem;
using contracts::ConnectionSettings;
using contracts::Engine;
using contracts::OpenConnection;

// Every file below `folder` with its size and modification time.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string state = entry.is_directory() ? "dir" : std::to_string(entry.file_size());
    state += "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
    files[fs::relative(entry.path(), folder).string()] = state;
  }
  return files;
}

// Runs the test with the working folder set to `folder`, so that relative
// names would land there, and puts the old one back.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path m_previous;
};

TEST(BadConnectionValue, SqliteOpensOnlyTheNamedFileAndCreatesNone) {
  auto set = testing::TestAccountSet::Create(Engine::SQLite);
  const fs::path file = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  const fs::path folder = file.parent_path();
  fs::create_directory(folder / "sub");
  WorkingFolder cwd(folder);
  const std::string f = folder.string();

  struct Case {
    std::string connectString;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"Provider=SQLite;Data Source=file:x.db?immutable=1", false},
      {"Provider=SQLite;Data Source={file:" + file.string() + "?immutable=1}", false},
      {"Provider=SQLite;Data Source={FILE:account.db?mode=ro}", false},
      {"Provider=SQLite;Data Source={file:account.db?vfs=unix-none}", false},
      {"Provider=SQLite;Data Source=%2e%2e", false},
      {"Provider=SQLite;Data Source=sub/%2e%2e/account.db", false},
      {"Provider=SQLite;Data Source=" + f + "/sub/%2e%2e/account.db", false},
      {"Provider=SQLite;Data Source=%61ccount.db", false},
      {"Provider=SQLite;Data Source=:memory:", false},
      {"Provider=SQLite;Data Source=:MEMORY:", false},
      {"Provider=SQLite;Data Source={file::memory:?cache=shared}", false},
      {"Provider=SQLite;Data Source=", false},
      {"Provider=SQLite;Data Source={   }", false},
      {"Provider=SQLite", false},
      {"Provider=SQLite;Data Source={account.db?vfs=unix-none}", false},
      {"Provider=SQLite;Data Source=new.db", false},
      {"Provider=SQLite;Data Source=" + f + "/sub/new.db", false},
      {"Provider=SQLite;Data Source=sub", false},
      {"Provider=SQLite;Data Source={" + f + "/account.db;Provider=PostgreSQL}", false},
      {"Provider=SQLite;Data Source=" + f + "/account.db;Data Source=new.db", false},
      {"Provider=SQLite;Data Source=" + f + "/account.db;Mode=ReadOnly", false},
      {"Provider=SQLite;Data Source=" + f + "/account.db;Host=elsewhere", false},
      {"Provider=SQLite;Data Source=" + f + "/account.db;Provider=PostgreSQL", false},
      {"Provider=SQLite;Data Source=" + f + "/account.db", true},
      {"Provider=SQLite;Data Source=account.db", true},
      {"provider=sqlite;data source= {" + f + "/account.db} ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.connectString));
    const auto before = Listing(folder);
    CaseResult result = Guarded([&] {
      CaseResult r;
      try {
        auto connection = OpenConnection(c.connectString);
        // The file the engine has open as its main database.
        auto list = connection->Query("PRAGMA database_list");
        std::string opened;
        for (; !list->Eof(); list->MoveNext()) {
          if (list->Field("name").ToText() == "main") opened = list->Field("file").ToText();
        }
        r.outcome = "opened " + opened;
        r.changedTarget = opened.empty() || fs::weakly_canonical(opened) != fs::weakly_canonical(file);
        r.invalidAccepted = !c.opens;
      } catch (const platform::Error& error) {
        EXPECT_NE(error.Number(), 0);
        EXPECT_FALSE(error.Description().empty());
        r.outcome = "refused: " + error.Description();
        EXPECT_FALSE(c.opens) << r.outcome;
      }
      return r;
    });
    const auto after = Listing(folder);
    // A connection may leave the named file's own journal behind, nothing else.
    for (const auto& [name, state] : after) {
      const bool journal = name.rfind("account.db-", 0) == 0;
      if (!journal && (before.count(name) == 0 || before.at(name) != state)) {
        result.changedTarget = true;
        result.outcome += ", touched " + name;
      }
    }
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.changedTarget) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("connection: SQLite", c.connectString, result);
  }
}

// What the server says about the session a connection opened: which server
// (its cluster identifier, port and socket folder), how the client came in,
// and the database, user and settings of the session.
struct Session {
  std::string cluster;
  std::string port;
  std::string socketFolder;
  std::string server;  // "socket" for a Unix-socket connection
  std::string client;  // "local" for a Unix-socket connection
  std::string database;
  std::string user;
  std::string application;  // the engine sets "ostrel"
  std::string ssl;
  std::string searchPath;

  friend bool operator==(const Session&, const Session&) = default;
  std::string Text() const {
    return "cluster " + cluster + " port " + port + " in " + socketFolder + " via " + server + "/" + client + " db " +
           database + " user " + user + " app " + application + " ssl=" + ssl + " path=" + searchPath;
  }
};

Session SessionOf(contracts::Connection& connection) {
  auto rs = connection.Query(
      "SELECT (SELECT system_identifier::text FROM pg_control_system()), current_setting('port'), "
      "current_setting('unix_socket_directories'), COALESCE(host(inet_server_addr()), 'socket'), "
      "COALESCE(host(inet_client_addr()), 'local'), current_database(), current_user::text, "
      "current_setting('application_name'), "
      "COALESCE((SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()), 'none'), "
      "current_setting('search_path')");
  Session session;
  for (auto [index, field] : {std::pair{0, &Session::cluster},
                              {1, &Session::port},
                              {2, &Session::socketFolder},
                              {3, &Session::server},
                              {4, &Session::client},
                              {5, &Session::database},
                              {6, &Session::user},
                              {7, &Session::application},
                              {8, &Session::ssl},
                              {9, &Session::searchPath}}) {
    session.*field = rs->Field(index).ToText();
  }
  return session;
}

// The test server's log, with every connection attempt written under the
// host, user and database the server saw, so that a login the server refused
// still shows exactly what reached it.
class ServerLog {
 public:
  static constexpr const char* kPrefix = "ostrel-proof host=[%h] user=[%u] db=[%d] ";

  explicit ServerLog(const testing::TestAccountSet& set) {
    const char* data = std::getenv("OSTREL_TEST_PG_DATA");
    if (data == nullptr || *data == '\0') return;
    m_path = fs::path(data).parent_path() / "server.log";
    if (!std::ifstream(m_path)) return;
    auto admin = set.Open();
    admin->Execute("ALTER SYSTEM SET log_connections = on");
    admin->Execute(std::string("ALTER SYSTEM SET log_line_prefix = '") + kPrefix + "'");
    admin->Query("SELECT pg_reload_conf()");
    // The postmaster rereads its settings on its own time; new sessions show
    // when it has.
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto probe = set.Open();
      if (probe->Query("SELECT current_setting('log_line_prefix')")->Field(0).ToText() == kPrefix) {
        m_ready = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  bool Ready() const { return m_ready; }
  std::uintmax_t Size() const {
    std::error_code ignored;
    return fs::file_size(m_path, ignored);
  }
  // The log written since `from`.
  std::string Since(std::uintmax_t from) const {
    std::ifstream in(m_path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The server reads names up to its identifier length of 63 bytes.
  static std::string Seen(const std::string& user, const std::string& database) {
    return "ostrel-proof host=[[local]] user=[" + user.substr(0, 63) + "] db=[" + database.substr(0, 63) + "] ";
  }

 private:
  fs::path m_path;
  bool m_ready = false;
};

TEST(BadConnectionValue, PostgresValuesNeverBecomeKeywords) {
  OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
  using namespace std::string_literals;
  auto set = testing::TestAccountSet::Create(Engine::PostgreSQL);
  const ConnectionSettings base = contracts::ParseConnectionString(set->ConnectString());
  ASSERT_TRUE(base.host && !base.host->empty() && base.host->front() == '/') << "the test server is on a socket";
  ASSERT_TRUE(base.port && base.database && base.user);
  const Session expected = [&] {
    auto connection = OpenConnection(set->ConnectString());
    return SessionOf(*connection);
  }();
  ASSERT_EQ(expected.server, "socket");
  ASSERT_EQ(expected.client, "local");
  ASSERT_EQ(expected.port, *base.port);
  ASSERT_EQ(expected.database, *base.database);
  ASSERT_EQ(expected.user, *base.user);
  const ServerLog log(*set);
  ASSERT_TRUE(log.Ready() || std::getenv("OSTREL_TEST_PG_DATA") == nullptr)
      << "the test server's log cannot show what reached it";

  // What a case must come to: a session exactly like the expected one, a
  // refusal by the server that saw exactly the case's user and database, a
  // refusal by libpq before anything reached a server, or a refusal by the
  // connection-string parser.
  enum class Outcome { Opens, ServerRefuses, RefusedBeforeConnecting, RefusedByParser };
  struct Case {
    std::string what;
    std::string connectString;
    Outcome outcome;
    std::string user;  // ServerRefuses: what the server must have seen
    std::string database;
  };
  std::vector<Case> cases;
  const auto with = [&](const std::string& what, Outcome outcome, auto change) {
    ConnectionSettings settings = base;
    change(settings);
    cases.push_back({what, contracts::FormatConnectionString(settings), outcome, settings.user.value_or(""),
                     settings.database.value_or("")});
  };
  // The server trusts local logins, so a password never refuses.
  for (const std::string& password :
       {"x host=elsewhere sslmode=disable"s, "x sslmode=require sslrootcert=/nonexistent"s,
        "x' host='127.0.0.1' application_name='evil"s, "x\\' dbname=template1 options='-csearch_path=evil"s,
        "\"x\" user=postgres"s, "x;Host=127.0.0.1"s, "postgresql://postgres@127.0.0.1:1/template1?sslmode=disable"s,
        "service=evil"s, "{x}"s, "x}\"; Host=127.0.0.1"s}) {
    with("password", Outcome::Opens, [&](ConnectionSettings& s) { s.password = password; });
  }
  for (const std::string& database :
       {"template1 application_name=evil"s, "dbname=template1 host=127.0.0.1"s,
        "postgresql://ostrel@127.0.0.1:1/template1"s, "postgres:///template1?host=/elsewhere"s, "service=evil"s,
        "x' OR '1'='1"s, set->ConnectString()}) {
    with("database", Outcome::ServerRefuses, [&](ConnectionSettings& s) { s.database = database; });
  }
  for (const std::string& user : {"ostrel host=127.0.0.1"s, "ostrel' dbname='template1"s, "postgres"s}) {
    with("user", Outcome::ServerRefuses, [&](ConnectionSettings& s) { s.user = user; });
  }
  with("port", Outcome::RefusedBeforeConnecting,
       [&](ConnectionSettings& s) { s.port = *base.port + " host=127.0.0.1"; });
  // A NUL would end the value where libpq reads it: "ostrel\0x" would log in
  // as ostrel, a database or host cut short would be another one.
  with("NUL in the user", Outcome::RefusedByParser, [&](ConnectionSettings& s) { *s.user += "\0x"s; });
  with("NUL in the database", Outcome::RefusedByParser, [&](ConnectionSettings& s) { *s.database += "\0x"s; });
  with("NUL in the host", Outcome::RefusedByParser, [&](ConnectionSettings& s) { *s.host += "\0/elsewhere"s; });
  with("NUL in the port", Outcome::RefusedByParser, [&](ConnectionSettings& s) {
    *s.port +=
        "\0"
        "1"s;
  });
  with("NUL in the password", Outcome::RefusedByParser,
       [&](ConnectionSettings& s) { s.password = "x\0 host=127.0.0.1"s; });
  // Without a key libpq would fill in its defaults.
  with("no user", Outcome::RefusedByParser, [&](ConnectionSettings& s) { s.user.reset(); });
  with("no database", Outcome::RefusedByParser, [&](ConnectionSettings& s) { s.database.reset(); });
  with("no host", Outcome::RefusedByParser, [&](ConnectionSettings& s) { s.host.reset(); });
  for (const char* extra : {";sslmode=disable", ";service=evil", ";Options=-c search_path=evil", ";Host=127.0.0.1",
                            ";dbname=template1", ";Password=a;Password=b"}) {
    cases.push_back({"entry", set->ConnectString() + extra, Outcome::RefusedByParser, "", ""});
  }

  int serverChecked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " " + Printable(c.connectString));
    const std::uintmax_t logStart = log.Ready() ? log.Size() : 0;
    CaseResult result = Guarded([&] {
      CaseResult r;
      try {
        auto connection = OpenConnection(c.connectString);
        const Session session = SessionOf(*connection);
        r.outcome = c.what + " stayed a value: " + session.Text();
        r.changedTarget = !(session == expected);
        r.invalidAccepted = c.outcome != Outcome::Opens;
      } catch (const platform::Error& error) {
        const std::string& text = error.Description();
        r.outcome = c.what + " refused: " + Printable(text.substr(0, 160));
        EXPECT_NE(c.outcome, Outcome::Opens) << r.outcome;
        EXPECT_NE(error.Number(), 0);
        if (c.outcome == Outcome::ServerRefuses && log.Ready()) {
          // The server saw exactly this user and database, over its socket.
          const std::string seen = log.Since(logStart);
          r.changedTarget = seen.find(ServerLog::Seen(c.user, c.database)) == std::string::npos;
          if (r.changedTarget) r.outcome += "; the server's log holds no attempt as " + c.user + " on " + c.database;
          ++serverChecked;
        } else if (c.outcome == Outcome::RefusedByParser) {
          r.changedTarget = error.Number() != platform::kErrInvalidCall;
        } else if (c.outcome == Outcome::RefusedBeforeConnecting) {
          // Nothing reached any server: no TCP attempt, no attempt on the
          // test server under the case's own user.
          r.changedTarget = text.find("server at") != std::string::npos;
          if (log.Ready() && !c.user.empty() && c.user != *base.user) {
            r.changedTarget =
                r.changedTarget ||
                log.Since(logStart).find("user=[" + c.user.substr(0, c.user.find('\0'))) != std::string::npos;
          }
        }
      }
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.changedTarget) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("connection: PostgreSQL", c.connectString, result);
  }
  if (log.Ready()) {
    EXPECT_GT(serverChecked, 0);
  }
}

// A ';' left out before a key puts what follows, a password among it, into
// the value before: "User ID=u Password=..." would log in as the role
// "u Password=...", and the server would write that name to its log. Such a
// value is refused before connecting, naming the key it holds; the server's
// own log (every connection attempt logged) shows nothing of it. The same
// value in braces, as typed on purpose, reaches the server, which proves
// the log shows what a mistyped string would leak.
TEST(BadConnectionValue, AMissingSemicolonBeforeAKeyNeverReachesTheServer) {
  OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
  auto set = testing::TestAccountSet::Create(Engine::PostgreSQL);
  const ConnectionSettings base = contracts::ParseConnectionString(set->ConnectString());
  const ServerLog log(*set);
  if (!log.Ready()) {
    ASSERT_EQ(std::getenv("OSTREL_TEST_PG_DATA"), nullptr) << "the test server's log cannot show what reached it";
    GTEST_SKIP() << "the server's log is not readable here";
  }
  const std::string head = "Provider=PostgreSQL;Host=" + *base.host + ";Port=" + *base.port + ";";
  struct Case {
    std::string what;
    std::string text;    // %S stands for the secret
    std::string named;   // the key the refusal names
    std::string braced;  // the same value braced, which reaches the server
  };
  const std::vector<Case> cases = {
      {"blank before Password", "Database=" + *base.database + ";User ID=" + *base.user + " Password=%S", "“Password=”",
       "Database=" + *base.database + ";User ID={" + *base.user + " Password=%S}"},
      {"tab before Pwd", "Database=" + *base.database + ";User ID=" + *base.user + "\tPwd=%S", "“Pwd=”",
       "Database=" + *base.database + ";User ID={" + *base.user + "\tPwd=%S}"},
      {"blanks around =", "Database=" + *base.database + ";User ID=" + *base.user + "  Password \t= %S", "“Password=”",
       "Database=" + *base.database + ";User ID={" + *base.user + "  Password \t= %S}"},
      {"no blank at all", "Database=" + *base.database + ";User ID=" + *base.user + "Password=%S", "“Password=”",
       "Database=" + *base.database + ";User ID={" + *base.user + "Password=%S}"},
      {"in the database", "User ID=" + *base.user + ";Database=" + *base.database + " Pwd=%S", "“Pwd=”",
       "User ID=" + *base.user + ";Database={" + *base.database + " Pwd=%S}"},
      {"User ID in the database", "Password=x;Database=%S User ID=" + *base.user, "“User ID=”",
       "Password=x;User ID=" + *base.user + ";Database={%S User ID=" + *base.user + "}"},
  };
  const auto fill = [](std::string text, const std::string& secret) {
    for (std::size_t at = text.find("%S"); at != std::string::npos; at = text.find("%S")) text.replace(at, 2, secret);
    return text;
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string secret = "Mistyped-" + std::to_string(++n) + "-pw";
    const std::uintmax_t logStart = log.Size();
    CaseResult result = Guarded([&] {
      CaseResult r;
      try {
        OpenConnection(head + fill(c.text, secret));
        r.outcome = "connected";
        r.invalidAccepted = true;
      } catch (const platform::Error& error) {
        r.outcome = "refused: " + Printable(error.Description());
        r.invalidAccepted = error.Number() != platform::kErrInvalidCall ||
                            error.Description().find(c.named) == std::string::npos ||
                            error.Description().find(secret) != std::string::npos;
      }
      // The braced value is typed on purpose and reaches the server, which
      // refuses the login and logs the name it was given.
      try {
        OpenConnection(head + fill(c.braced, secret + "-braced"));
      } catch (const platform::Error&) {
      }
      std::string seen;
      for (int attempt = 0; attempt < 100 && seen.find(secret + "-braced") == std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = log.Since(logStart);
      }
      if (seen.find(secret + "-braced") == std::string::npos) {
        r.outcome += "; the server's log does not show what reached it";
        r.changedTarget = true;
      }
      const std::string withoutBraced = [&] {
        std::string text = seen;
        for (std::size_t at = text.find(secret + "-braced"); at != std::string::npos;
             at = text.find(secret + "-braced")) {
          text.erase(at, secret.size() + 7);
        }
        return text;
      }();
      if (withoutBraced.find(secret) != std::string::npos) {
        r.outcome += "; the mistyped value reached the server";
        r.changedTarget = true;
      }
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.changedTarget) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("connection: missing ';'", c.what, result);
  }
}

}  // namespace
}  // namespace ostrel::proof
