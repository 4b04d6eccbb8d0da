// Hostile values inside a connection string stay values: a SQLite name never
// opens or creates another file than the one named, and a PostgreSQL value
// never adds a keyword (host, sslmode, dbname, service, ...) to the login.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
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

// What the server says about the session a connection opened.
struct Session {
  std::string server;  // "socket" for a Unix-socket connection
  std::string database;
  std::string user;
  std::string application;  // the engine sets "ostrel"
  std::string ssl;
  std::string searchPath;

  friend bool operator==(const Session&, const Session&) = default;
  std::string Text() const {
    return server + " " + database + " " + user + " " + application + " ssl=" + ssl + " path=" + searchPath;
  }
};

Session SessionOf(contracts::Connection& connection) {
  auto rs = connection.Query(
      "SELECT COALESCE(host(inet_server_addr()), 'socket'), current_database(), current_user::text, "
      "current_setting('application_name'), "
      "COALESCE((SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()), 'none'), "
      "current_setting('search_path')");
  return {rs->Field(0).ToText(), rs->Field(1).ToText(), rs->Field(2).ToText(),
          rs->Field(3).ToText(), rs->Field(4).ToText(), rs->Field(5).ToText()};
}

TEST(BadConnectionValue, PostgresValuesNeverBecomeKeywords) {
  OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
  auto set = testing::TestAccountSet::Create(Engine::PostgreSQL);
  const ConnectionSettings base = contracts::ParseConnectionString(set->ConnectString());
  ASSERT_TRUE(base.host && !base.host->empty() && base.host->front() == '/') << "the test server is on a socket";
  const std::string socket = *base.host + "/.s.PGSQL.";
  const Session expected = [&] {
    auto connection = OpenConnection(set->ConnectString());
    return SessionOf(*connection);
  }();
  ASSERT_EQ(expected.server, "socket");

  struct Case {
    std::string what;
    std::string connectString;
    bool opens;  // the server trusts local logins, so a password never refuses
  };
  const auto with = [&](auto change) {
    ConnectionSettings settings = base;
    change(settings);
    return contracts::FormatConnectionString(settings);
  };
  const std::vector<std::string> passwords = {
      "x host=elsewhere sslmode=disable",
      "x sslmode=require sslrootcert=/nonexistent",
      "x' host='127.0.0.1' application_name='evil",
      "x\\' dbname=template1 options='-csearch_path=evil",
      "\"x\" user=postgres",
      "x;Host=127.0.0.1",
      "postgresql://postgres@127.0.0.1:1/template1?sslmode=disable",
      "service=evil",
  };
  std::vector<Case> cases;
  for (const std::string& password : passwords) {
    cases.push_back({"password", with([&](ConnectionSettings& s) { s.password = password; }), true});
  }
  const std::vector<std::string> databases = {
      "template1 application_name=evil",
      "dbname=template1 host=127.0.0.1",
      "postgresql://ostrel@127.0.0.1:1/template1",
      "postgres:///template1?host=/elsewhere",
      "service=evil",
      "x' OR '1'='1",
      set->ConnectString(),
  };
  for (const std::string& database : databases) {
    cases.push_back({"database", with([&](ConnectionSettings& s) { s.database = database; }), false});
  }
  cases.push_back({"user", with([&](ConnectionSettings& s) { s.user = "ostrel host=127.0.0.1"; }), false});
  cases.push_back({"user", with([&](ConnectionSettings& s) { s.user = "ostrel' dbname='template1"; }), false});
  cases.push_back({"port", with([&](ConnectionSettings& s) { s.port = *base.port + " host=127.0.0.1"; }), false});
  for (const char* extra : {";sslmode=disable", ";service=evil", ";Options=-c search_path=evil", ";Host=127.0.0.1",
                            ";dbname=template1", ";Password=a;Password=b"}) {
    cases.push_back({"entry", set->ConnectString() + extra, false});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " " + Printable(c.connectString));
    CaseResult result = Guarded([&] {
      CaseResult r;
      try {
        auto connection = OpenConnection(c.connectString);
        const Session session = SessionOf(*connection);
        r.outcome = c.what + " stayed a value: " + session.Text();
        r.changedTarget = !(session == expected);
        r.invalidAccepted = !c.opens;
      } catch (const platform::Error& error) {
        const std::string& text = error.Description();
        r.outcome = c.what + " refused: " + text.substr(0, 160);
        // Refused by the parser, or by the test server on its own socket.
        const bool parser = error.Source() == "ostrel.ConnectionString";
        const bool onSocket = text.find("on socket \"" + socket) != std::string::npos;
        const bool elsewhere = text.find("server at \"") != std::string::npos;
        // A value with a blank or an '=' keeps libpq's text out of the
        // description. Then our sentence tells: a database or role the server
        // does not know, or a port libpq itself refused, come from the test's
        // own server or from no server at all (nothing else listens here),
        // while a value turned into keywords points elsewhere and finds no
        // server.
        const std::string sentence = error.Composition() ? error.Composition()->templateText : std::string();
        const bool hidden = error.Composition() && error.Composition()->detail.empty();
        const bool ownServerOrNone = sentence == "PostgreSQL 服务器上没有连接字符串中 Database 所指的数据库。" ||
                                     sentence == "PostgreSQL 服务器拒绝了登录：请检查 User ID 和 Password。" ||
                                     sentence == "连接字符串中的 Port 不是有效的端口号。";
        r.changedTarget = elsewhere || !(parser || onSocket || text.find("invalid") != std::string::npos ||
                                         (hidden && ownServerOrNone));
        EXPECT_FALSE(c.opens) << r.outcome;
      }
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.changedTarget) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("connection: PostgreSQL", c.connectString, result);
  }
}

}  // namespace
}  // namespace ostrel::proof
