// Mistyped and refused connection strings through every way a person hands
// one to the launcher (open --connect, open --context, init --connect), on a
// server that checks passwords: nothing the launcher prints or writes, file
// names included, holds the password or four characters in a row of it, and
// each message says what is wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "contracts/connection_string.h"
#include "launcher_run.h"
#include "support/account_sets.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;

// The test server's role that logs in only with its password; nothing when
// the server runs without one.
struct PasswordRole {
  std::string connectString;  // without the password
  std::string password;
};

std::optional<PasswordRole> FindPasswordRole() {
  const char* role = std::getenv("OSTREL_TEST_PG_PASSWORD_ROLE");
  const char* file = std::getenv("OSTREL_TEST_PG_PASSWORD_FILE");
  if (role == nullptr || file == nullptr || *role == '\0') return std::nullopt;
  std::ifstream in(file);
  std::string password;
  std::getline(in, password);
  if (password.empty()) return std::nullopt;
  return PasswordRole{role, password};
}

// Where the password shows in `seen`, "" when nowhere. Four characters in a
// row are enough to count; a shorter password counts where it stands as a
// value ("=x", "\"x\"").
std::string Leak(const std::string& seen, const std::string& password) {
  if (password.size() >= 4) {
    for (std::size_t at = 0; at + 4 <= password.size(); ++at) {
      if (seen.find(password.substr(at, 4)) != std::string::npos) return password.substr(at, 4);
    }
    return {};
  }
  for (const std::string& form : {"=" + password, "\"" + password + "\"", "'" + password + "'"}) {
    if (seen.find(form) != std::string::npos) return form;
  }
  return {};
}

struct Mistake {
  std::string what;
  std::string connectString;
  std::string password;  // what the person meant as the password
  std::string says;      // part of the English message (no quotes: the transcript escapes them)
};

class RefusedLoginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(contracts::Engine::PostgreSQL);
    std::optional<PasswordRole> role = FindPasswordRole();
    if (!role) {
      if (const char* required = std::getenv("OSTREL_REQUIRE_PG");
          required != nullptr && std::string(required) == "1") {
        FAIL() << "OSTREL_TEST_PG_PASSWORD_ROLE is not set; run under scripts/pg-test-server";
      }
      GTEST_SKIP() << "no password role on the test server";
    }
    m_role = *role;
    m_server = contracts::ParseConnectionString(m_role.connectString);
    m_temp.emplace("ostrel-logins");
    m_folder = m_temp->Path();
  }

  std::string With(const std::string& tail) const { return m_role.connectString + tail; }

  std::vector<Mistake> Mistakes() const {
    const std::string& pw = m_role.password;
    const std::string half1 = pw.substr(0, pw.size() / 2);
    const std::string half2 = pw.substr(pw.size() / 2);
    const std::string host = *m_server.host;
    const std::string rest =
        ";Port=" + *m_server.port + ";Database=" + *m_server.database + ";User ID=" + *m_server.user;
    const std::string sqlite = (m_folder / "set.db").string();
    return {
        // A value holding a key, or "WORD=" after a blank in a login's name,
        // is refused before connecting: the server never sees it.
        {"no ';' after the provider", "Provider=PostgreSQL Password=" + pw + ";Host=" + host + rest, pw,
         "The value of Provider in the connection string holds"},
        {"unbraced ';' in the password", With(";Password=" + half1 + ";" + half2), pw,
         "of the connection string has no"},
        {"unbraced ';' and '=' in the password", With(";Password=" + half1 + ";k=" + half2), pw,
         "is not one PostgreSQL uses"},
        {"password inside the host", "Provider=PostgreSQL;Host=" + host + " password=" + pw + rest, pw,
         "The value of Host in the connection string holds"},
        {"password inside the user name",
         "Provider=PostgreSQL;Host=" + host + ";Port=" + *m_server.port + ";Database=" + *m_server.database +
             ";User ID=" + *m_server.user + " password=" + pw,
         pw, "The value of User ID in the connection string holds"},
        {"password after a blank in the user name, its key misspelt",
         "Provider=PostgreSQL;Host=" + host + ";Port=" + *m_server.port + ";Database=" + *m_server.database +
             ";User ID=" + *m_server.user + " pw=" + pw,
         pw, "The value of User ID in the connection string holds an '=' after a blank"},
        {"password after a blank in the database name, no key at all",
         "Provider=PostgreSQL;Host=" + host + ";Port=" + *m_server.port + ";Database=" + *m_server.database + " " + pw +
             ";User ID=" + *m_server.user + ";Password=" + pw,
         pw, "has no database by the name given as Database"},
        {"brace not closed", With(";Password={" + pw), pw, "has no closing"},
        {"password twice", With(";Password=" + pw + ";password=" + pw), pw, "Password is given twice"},
        {"misspelled key", With(";Pasword=" + pw), pw, "is not one PostgreSQL uses"},
        {"no password", With(""), pw, "asks for a password"},
        {"one-character password", With(";Password=x"), "x", "refused the login"},
        // A letter libpq's own text is full of: masking it there garbled the message.
        {"one letter of libpq's text", With(";Password=a"), "a", "refused the login"},
        {"common-word password", With(";Password=letmein"), "letmein", "refused the login"},
        {"another common word", With(";Password=qwerty"), "qwerty", "refused the login"},
        {"wrong password", With(";Password=S3cr3t-pw"), "S3cr3t-pw", "refused the login"},
        {"SQLite, no ';' before the password", "Provider=SQLite;Data Source=" + sqlite + " Password=" + pw, pw,
         "missing before it"},
    };
  }

  PasswordRole m_role;
  contracts::ConnectionSettings m_server;
  std::optional<TempFolder> m_temp;
  fs::path m_folder;
};

// What the launcher shows and leaves behind for one way of giving the string.
struct Seen {
  int exitStatus = -1;
  std::string text;  // standard output and error, then the names of files left
};

TEST_F(RefusedLoginsTest, NoOutputOrFileNameHoldsThePasswordAndEachSaysWhatIsWrong) {
  const TempFile script("{\"answer\": \"ok\"}\n{\"click\": \"cmdCancel\"}\n");
  for (const Mistake& mistake : Mistakes()) {
    const TempFile connect(mistake.connectString + "\n", ".txt");
    const TempFile context("ConnectString={" + mistake.connectString + "};UserName=tester;UserID=1;LANGUAGE=en\n",
                           ".txt");
    struct Way {
      const char* name;
      std::vector<std::string> args;
      int exitStatus;  // open: 1, WinShow answered False; init: 2
    };
    const std::vector<Way> ways = {
        {"open --connect", {"open", "--connect", "@" + connect.Path(), "--lang", "en", "--script", script.Path()}, 1},
        {"open --context", {"open", "--context", "@" + context.Path(), "--lang", "en", "--script", script.Path()}, 1},
        {"init --connect", {"init", "--connect", "@" + connect.Path()}, 2},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(mistake.what + " via " + way.name);
      const LauncherRun run = RunLauncher(way.args, {"LC_ALL=C.UTF-8"});
      std::string seen = run.out + run.err;
      for (const auto& entry : fs::recursive_directory_iterator(m_folder)) seen += entry.path().string() + "\n";
      EXPECT_EQ(Leak(seen, mistake.password), "") << seen.substr(0, 600);
      EXPECT_NE(seen.find(mistake.says), std::string::npos) << seen.substr(0, 600);
      EXPECT_EQ(seen.find("***"), std::string::npos) << "a garbled message: " << seen.substr(0, 600);
      EXPECT_EQ(run.exitStatus, way.exitStatus) << seen.substr(0, 600);
    }
  }
}

// The right password opens the dialog, and still nothing shows it.
TEST_F(RefusedLoginsTest, TheRightPasswordOpensAndIsShownNowhere) {
  const TempFile script("{\"dump\": true}\n{\"click\": \"cmdCancel\"}\n");
  const TempFile connect(With(";Password=" + m_role.password) + "\n", ".txt");
  const LauncherRun init = RunLauncher({"init", "--connect", "@" + connect.Path(), "--demo"}, {"LC_ALL=C.UTF-8"});
  // A second run on the same server finds the account set made by the first.
  ASSERT_TRUE(init.exitStatus == 0 || init.err.find("already holds the table") != std::string::npos) << init.err;
  const LauncherRun open =
      RunLauncher({"open", "--connect", "@" + connect.Path(), "--lang", "en", "--script", script.Path()});
  EXPECT_EQ(open.exitStatus, 1) << open.err;
  EXPECT_NE(open.out.find("\"caption\":\"Accounting Periods\""), std::string::npos) << open.out.substr(0, 400);
  EXPECT_EQ(Leak(init.out + init.err + open.out + open.err, m_role.password), "");
}

}  // namespace
}  // namespace ostrel::testing
