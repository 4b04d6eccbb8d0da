// Opening account sets from connection strings: what the parser accepts, and
// that no value can change what is opened or leak through an error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "contracts/account_schema.h"
#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "platform/error.h"
#include "support/account_sets.h"

namespace ostrel::contracts {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

platform::Error OpenError(const std::string& connectString) {
  try {
    OpenConnection(connectString);
  } catch (const platform::Error& error) {
    return error;
  }
  ADD_FAILURE() << "opened: " << connectString;
  return platform::Error(0, "");
}

TEST(ConnectionStringTest, ReadsKeysInAnyCaseWithBlanksAndBraces) {
  struct Case {
    const char* text;
    Engine engine;
    std::string dataSource;
    std::optional<std::string> host, port, database, user, password;
  };
  const Case cases[] = {
      {" provider = sqlite ; DATA SOURCE = /a/b.db ;", Engine::SQLite, "/a/b.db", {}, {}, {}, {}, {}},
      {"Provider=SQLite;Data Source={ /a;b=c.db }", Engine::SQLite, " /a;b=c.db ", {}, {}, {}, {}, {}},
      {"Provider=PostgreSQL;Host={/tmp/x};port=5432;Database=a=b;User ID=u;PASSWORD={p;w= x}", Engine::PostgreSQL, "",
       "/tmp/x", "5432", "a=b", "u", "p;w= x"},
      {"Provider=PostgreSQL;Password={x host=elsewhere sslmode=disable}",
       Engine::PostgreSQL,
       "",
       {},
       {},
       {},
       {},
       "x host=elsewhere sslmode=disable"},
      {"Provider=PostgreSQL;User ID=\"u Password=x\"", Engine::PostgreSQL, "", {}, {}, {}, "u Password=x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ConnectionSettings s = ParseConnectionString(c.text);
    EXPECT_EQ(s.engine, c.engine);
    EXPECT_EQ(s.dataSource, c.dataSource);
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.database, c.database);
    EXPECT_EQ(s.user, c.user);
    EXPECT_EQ(s.password, c.password);
  }
}

TEST(ConnectionStringTest, FormatReadsBackTheSameSettings) {
  ConnectionSettings s;
  s.engine = Engine::PostgreSQL;
  s.host = "/tmp/a b";
  s.database = "postgresql://elsewhere/x?sslmode=disable";
  s.user = " spaced ";
  s.password = "p;w={x host=elsewhere";
  const ConnectionSettings back = ParseConnectionString(FormatConnectionString(s));
  EXPECT_EQ(back.host, s.host);
  EXPECT_EQ(back.port, std::nullopt);
  EXPECT_EQ(back.database, s.database);
  EXPECT_EQ(back.user, s.user);
  EXPECT_EQ(back.password, s.password);

  // Quoting carries every character: braces, quotes of both kinds, edge blanks.
  for (const char* value : {"has}brace", "{x}", "say \"hi\"", "it's", "\"", "'", " ; = } "}) {
    SCOPED_TRACE(value);
    s.password = value;
    s.database = value;
    const ConnectionSettings again = ParseConnectionString(FormatConnectionString(s));
    EXPECT_EQ(again.password, s.password);
    EXPECT_EQ(again.database, s.database);
  }
}

TEST(ConnectionStringTest, QuotedValuesKeepEverythingAndDoubledQuotes) {
  struct Case {
    const char* text;
    const char* dataSource;
  };
  const Case cases[] = {
      {"Provider=SQLite;Data Source=\"/a;b={c}.db\"", "/a;b={c}.db"},
      {"Provider=SQLite;Data Source= \" /a b \" ;", " /a b "},
      {"Provider=SQLite;Data Source=\"say \"\"x\"\"\"", "say \"x\""},
      {"Provider=SQLite;Data Source='it''s;here'", "it's;here"},
      {"Provider=SQLite;Data Source=\"it's\"", "it's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseConnectionString(c.text).dataSource, c.dataSource);
  }
  for (const char* text : {"Provider=SQLite;Data Source=\"/a", "Provider=SQLite;Data Source=\"/a\" x;",
                           "Provider=SQLite;Data Source=\"/a\"\"", "Provider=SQLite;Data Source='a\""}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseConnectionString(text), platform::Error);
  }
}

// Every refusal names what is wrong but never repeats a value: the value that
// made the entry unreadable may be a password.
TEST(ConnectionStringTest, RefusalsNameTheKeyNeverTheValue) {
  struct Case {
    const char* text;
    const char* named;  // must appear in the description
  };
  // A key the string may hold is named; any other "key" may be a piece of a
  // password cut off by an unbraced ';', so its entry is named by position.
  const Case cases[] = {
      {"Provider=SQLite;Data Source=/a;Pwd=hunter2", "第 3 项"},
      {"Provider=SQLite;Data Source=/a;Password=hunter2", "SQLite 连接字符串不使用 Password"},
      {"Provider=PostgreSQL;Host=/a;Data Source=hunter2", "Data Source"},
      {"Provider=PostgreSQL;Password={hunter2;x", "Password"},
      {"Provider=PostgreSQL;Password={hunter2} x;Host=/a", "Password"},
      {"Provider=PostgreSQL;Password=a;password=hunter2", "Password 出现了两次"},
      {"Provider=PostgreSQL;hunter2;Host=/a", "第 2 项"},
      {"Provider=PostgreSQL;Password=hun;ter2=x", "第 3 项"},
      {"Provider=PostgreSQL;Password=ab;hunter2={x", "第 3 项"},
      {"Provider=PostgreSQL;Password=ab;hunter2=x;hunter2=y", "第 4 项"},
      {"Password=hunter2", "Provider"},
      {"Provider=PostgreSQL;Password=\"hunter2", "Password"},
      {"Provider=PostgreSQL;Password=\"hunter2\" x;Host=/a", "Password"},
      // A ';' left out before a key: the value is refused before connecting,
      // naming the key it holds (blanks or tabs before its '=' or none).
      {"Provider=PostgreSQL;Host=/a;Database=d;User ID=pwrole Password=hunter2", "User ID 的值含有“Password=”"},
      {"Provider=PostgreSQL;Host=/a;User ID=u\tPwd =hunter2", "User ID 的值含有“Pwd=”"},
      {"Provider=PostgreSQL;Host=/a;Database=dUser ID=hunter2", "Database 的值含有“User ID=”"},
      {"Provider=PostgreSQL;Host=/a;Password=hunter2 host=elsewhere", "Password 的值含有“Host=”"},
      {"Provider=PostgreSQL;Host=/a hunter2 uid\t\t=x", "Host 的值含有“UID=”"},
      {"Provider=PostgreSQL;Host=/a;Passwrd=hunter2 Server=x", "第 3 项的值含有“Server=”"},
      {"Provider=SQLite;Data Source=/a.db Pwd=hunter2", "Data Source 的值含有“Pwd=”"},
      // The next entry with its key misspelt, the ';' before it left out.
      {"Provider=PostgreSQL;Host=/a;User ID=u pw=hunter2", "User ID 的值在空白之后含有“=”"},
      {"Provider=PostgreSQL;Host=/a;Database=d\thunter2 = x", "Database 的值在空白之后含有“=”"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseConnectionString(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.Number(), platform::kErrInvalidCall);
      EXPECT_THAT(error.Description(), HasSubstr(c.named));
      EXPECT_THAT(error.Description(), Not(HasSubstr("hunter2")));
      EXPECT_THAT(error.Description(), Not(HasSubstr("ter2")));
    }
  }
}

// The provider is named only when it is one plain word: a ';' left out after
// it would otherwise show the entries that follow, a password among them.
TEST(ConnectionStringTest, AProviderIsNamedOnlyWhenItIsAPlainWord) {
  EXPECT_THAT(OpenError("Provider=PostgreSQL Password=hunter2;Host=/a").Description(),
              AllOf(HasSubstr("Provider"), HasSubstr("缺少“;”"), Not(HasSubstr("hunter2"))));
  EXPECT_THAT(OpenError("Provider=Oracle;Host=/a").Description(), HasSubstr("“Oracle”"));
}

// Without Host, Database or User ID libpq would pick its defaults (the local
// socket, the operating-system user and a database of that name); a NUL
// would cut a value short where libpq reads it. Both are refused before any
// connection is tried, naming the key, never a value.
TEST(ConnectionStringTest, IncompletePostgresLoginsAndNulAreRefusedBeforeConnecting) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* named;
  };
  const Case cases[] = {
      {"Provider=PostgreSQL;Database=d;User ID=u;Password=hunter2", "没有 Host"},
      {"Provider=PostgreSQL;Host= ;Database=d;User ID=u;Password=hunter2", "没有 Host"},
      {"Provider=PostgreSQL;Host=/tmp;User ID=u;Password=hunter2", "没有 Database"},
      {"Provider=PostgreSQL;Host=/tmp;Database=\"\";User ID=u;Password=hunter2", "没有 Database"},
      {"Provider=PostgreSQL;Host=/tmp;Database=d;Password=hunter2", "没有 User ID"},
      {"Provider=PostgreSQL;Host=/tmp;Database=d;User ID=;Password=hunter2", "没有 User ID"},
      {"Provider=PostgreSQL;Host=/tmp;Database=d;User ID=u\0x;Password=hunter2"s, "NUL"},
      {"Provider=PostgreSQL;Host=/tmp;Database=d;User ID=u;Password=hunter2\0host=elsewhere"s, "NUL"},
      {"Provider=SQLite;Data Source=/tmp/a.db\0.txt"s, "NUL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const platform::Error error = OpenError(c.text);
    EXPECT_EQ(error.Number(), platform::kErrInvalidCall);
    EXPECT_THAT(error.Description(), HasSubstr(c.named));
    EXPECT_THAT(error.Description(), Not(HasSubstr("hunter2")));
  }
}

TEST(ConnectionStringTest, UnknownProviderFailsAsDatabaseError) {
  const platform::Error error = OpenError("Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=(local)");
  EXPECT_EQ(error.Number(), platform::kErrDatabase);
  EXPECT_THAT(error.Description(), HasSubstr("SQLOLEDB.1"));
}

class SqliteNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_set = testing::TestAccountSet::Create(Engine::SQLite);
    m_file = ParseConnectionString(m_set->ConnectString()).dataSource;
    m_folder = std::filesystem::path(m_file).parent_path();
  }
  std::unique_ptr<testing::TestAccountSet> m_set;
  std::string m_file;
  std::filesystem::path m_folder;
};

// Names the library would read as URIs, as a private temporary or in-memory
// database, or through escapes, are refused, and nothing is created by trying.
TEST_F(SqliteNameTest, RefusesNamesThatAreNotOnePlainExistingFile) {
  std::filesystem::create_directory(m_folder / "sub");
  const std::string names[] = {
      "",
      "   ",
      ":memory:",
      "file:" + m_file + "?immutable=1",
      "FILE:" + m_file,
      "file:%2e%2e/account.db",
      (m_folder / "sub" / "%2e%2e" / "account.db").string(),
      (m_folder / "missing.db").string(),
      (m_folder / "missing.db?vfs=unix-none").string(),
  };
  for (const auto& name : names) {
    SCOPED_TRACE("Data Source=" + name);
    const platform::Error error = OpenError("Provider=SQLite;Data Source={" + name + "}");
    EXPECT_NE(error.Number(), 0);
    EXPECT_FALSE(error.Description().empty());
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(left, ::testing::UnorderedElementsAre("account.db", "sub"));
}

TEST_F(SqliteNameTest, MissingFileIsADatabaseErrorNamingThePath) {
  const std::string missing = (m_folder / "missing.db").string();
  const platform::Error error = OpenError("Provider=SQLite;Data Source=" + missing);
  EXPECT_EQ(error.Number(), platform::kErrDatabase);
  EXPECT_THAT(error.Description(), HasSubstr(missing));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SqliteNameTest, FileThatIsNotADatabaseFailsOnOpen) {
  const auto junk = m_folder / "junk.db";
  std::ofstream(junk) << "this is not a database, just some text long enough to have a header";
  EXPECT_EQ(OpenError("Provider=SQLite;Data Source=" + junk.string()).Number(), platform::kErrDatabase);
}

TEST_F(SqliteNameTest, CreateAccountSetNeverOverwritesAFile) {
  const auto before = std::filesystem::file_size(m_file);
  EXPECT_THROW(CreateAccountSet(m_set->ConnectString()), platform::Error);
  EXPECT_EQ(std::filesystem::file_size(m_file), before);
  EXPECT_NO_THROW(m_set->Open()->Query("SELECT FYear FROM t_PeriodDate"));

  const platform::Error refused = [&] {
    try {
      CreateAccountSet("Provider=SQLite;Data Source=:memory:");
    } catch (const platform::Error& error) {
      return error;
    }
    return platform::Error(0, "created");
  }();
  EXPECT_EQ(refused.Number(), platform::kErrInvalidCall);
  EXPECT_FALSE(std::filesystem::exists(":memory:"));
}

// The server's settings as OSTREL_TEST_PG gives them, with some changed.
class PostgresConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
    m_server = ParseConnectionString(std::getenv("OSTREL_TEST_PG"));
  }

  // Where the connection really went.
  static std::string WhereConnected(Connection& connection) {
    auto rs = connection.Query(
        "SELECT current_database() AS db, current_setting('port') AS port, "
        "current_setting('unix_socket_directories') AS sockets");
    return rs->Field("db").ToText() + "|" + rs->Field("port").ToText() + "|" + rs->Field("sockets").ToText();
  }

  ConnectionSettings m_server;
};

// A database named like "key=value" pairs or a URI, each of which would lead
// to the database postgres if libpq expanded it, stays a name.
TEST_F(PostgresConnectTest, DatabaseNameThatLooksLikeSettingsStaysAName) {
  auto admin = OpenConnection(FormatConnectionString(m_server));
  const std::string unique = std::to_string(::getpid());
  for (const std::string& name : {"dbname=postgres x=" + unique, "postgresql:///postgres?x=" + unique}) {
    SCOPED_TRACE(name);
    admin->Execute("CREATE DATABASE \"" + name + "\"");
    ConnectionSettings s = m_server;
    s.database = name;
    try {
      auto connection = OpenConnection(FormatConnectionString(s));
      EXPECT_EQ(connection->Query("SELECT current_database()")->Field(0).ToText(), name);
    } catch (const platform::Error& error) {
      ADD_FAILURE() << error.Description();
    }
    admin->Execute("DROP DATABASE \"" + name + "\" WITH (FORCE)");
  }
}

// The test server trusts its local users, so a password is accepted whatever
// it holds; had its blanks split it into settings, host=elsewhere would have
// sent the connection away and failed.
TEST_F(PostgresConnectTest, PasswordWithSettingsStaysAPassword) {
  ConnectionSettings s = m_server;
  auto plain = OpenConnection(FormatConnectionString(s));
  s.password = "x host=elsewhere sslmode=disable";
  auto withPassword = OpenConnection(FormatConnectionString(s));
  EXPECT_EQ(WhereConnected(*withPassword), WhereConnected(*plain));
}

TEST_F(PostgresConnectTest, RefusedConnectionsNeverShowThePassword) {
  const std::string secret = "S3cret-pw";
  struct Case {
    const char* what;
    ConnectionSettings settings;
  };
  ConnectionSettings noDatabase = m_server;
  noDatabase.database = "ostrel_missing_database";
  ConnectionSettings noUser = m_server;
  noUser.user = "ostrel_missing_user";
  ConnectionSettings noServer = m_server;
  noServer.port = "1";
  const Case cases[] = {{"missing database", noDatabase}, {"missing user", noUser}, {"no server", noServer}};
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    c.settings.password = secret;
    const platform::Error error = OpenError(FormatConnectionString(c.settings));
    EXPECT_EQ(error.Number(), platform::kErrDatabase);
    EXPECT_FALSE(error.Description().empty());
    EXPECT_THAT(error.Description(), Not(HasSubstr(secret)));
  }
}

// Parameterised tests print their engine by name, in the test's name and in
// "GetParam() = ...", so a failing row says which engine it ran on.
TEST(EngineParameter, PrintsAndNamesTheEngine) {
  struct Case {
    Engine engine;
    const char* name;
  };
  for (const Case& c : {Case{Engine::SQLite, "SQLite"}, Case{Engine::PostgreSQL, "PostgreSQL"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(::testing::PrintToString(c.engine), c.name);
    EXPECT_EQ(testing::EngineParamName(::testing::TestParamInfo<Engine>(c.engine, 0)), c.name);
  }
}

}  // namespace
}  // namespace ostrel::contracts
