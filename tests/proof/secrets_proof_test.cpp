// No password and no login-context string in anything a person or a log can
// see: message boxes, notations, error descriptions, standard output and
// standard error of WinShow in process and of the launcher, refused logins
// and malformed connection strings alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/connection_string.h"
#include "contracts/database.h"
#include "dialog/frm_fiscal.h"
#include "entry/application.h"
#include "host_setup.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "proof_report.h"
#include "support/account_sets.h"
#include "support/child_process.h"
#include "support/temp_files.h"

namespace ostrel::proof {
namespace {

namespace fs = std::filesystem;
using contracts::Engine;

// Leak looks for this exact text, so it must not occur in ordinary output, or a case would report
// a leak where there is none.
constexpr const char* kSecret = "S3cr3t-pw";

// Sends this process's standard output and standard error to a file while it
// lives, so that anything the component prints or logs can be searched.
class CapturedOutput {
 public:
  // Flushing first keeps text that was buffered earlier out of the file. The two dup calls keep
  // the original targets for the destructor. O_TRUNC drops the previous case's output, and since
  // both streams share one open file, they share its write position and do not overwrite each
  // other.
  explicit CapturedOutput(const fs::path& file) {
    std::fflush(stdout);
    std::fflush(stderr);
    m_savedOut = ::dup(1);
    m_savedErr = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
  }
  // The flush must come before the descriptors are restored; otherwise text still buffered would
  // go to the real output and be missing from the file that is searched.
  ~CapturedOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(m_savedOut, 1);
    ::dup2(m_savedErr, 2);
    ::close(m_savedOut);
    ::close(m_savedErr);
  }
  // A copy would restore and close the same saved descriptors a second time.
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

 private:
  int m_savedOut;
  int m_savedErr;
};

// Where a secret showed up, "" when nowhere. The context and connection
// strings count as secrets too: they carry the password.
std::string Leak(const std::string& seen, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    // An empty secret is skipped because find("") succeeds on any text. Printable puts quotes
    // around what it returns, so a hit is never an empty string and callers can test the answer
    // with empty().
    if (!secret.empty() && seen.find(secret) != std::string::npos) return Printable(secret);
  }
  return {};
}

// Traces and report entries identify a case by its what text, so the connection string itself is
// not used as a label. The refused flag says which ending is correct.
struct Login {
  std::string what;
  std::string connectString;
  bool refused;
};

// Connection strings that carry the secret: refused by the server, refused by
// the parser, and one that the server takes.
std::vector<Login> Logins(const contracts::ConnectionSettings& server, const std::string& acceptedDatabase) {
  const auto with = [&](auto change) {
    contracts::ConnectionSettings settings = server;
    settings.password = kSecret;
    change(settings);
    return contracts::FormatConnectionString(settings);
  };
  const std::string port = server.port.value_or("5432");
  const std::string host = server.host.value_or("");
  return {
      {"no such database", with([](auto& s) { s.database = "no_such_db"; }), true},
      {"no such role", with([](auto& s) { s.user = "no_such_role"; }), true},
      {"nothing listens", with([&](auto& s) { s.port = std::to_string(std::stoi(port) + 1); }), true},
      {"no such socket folder", with([](auto& s) { s.host = "/nonexistent/ostrel"; }), true},
      {"bad port", with([](auto& s) { s.port = std::string("port ") + kSecret; }), true},
      {"brace not closed", "Provider=PostgreSQL;Host=" + host + ";Password={" + kSecret, true},
      {"password twice", "Provider=PostgreSQL;Host=" + host + ";Password=" + kSecret + ";Password=" + kSecret, true},
      {"entry without =", "Provider=PostgreSQL;Host=" + host + ";" + kSecret, true},
      {"password for SQLite", std::string("Provider=SQLite;Data Source=/nonexistent.db;Password=") + kSecret, true},
      {"';' missing before Password",
       "Provider=PostgreSQL;Host=" + host + ";Port=" + port + ";Database=" + server.database.value_or("") +
           ";User ID=" + server.user.value_or("") + " Password=" + kSecret,
       true},
      {"';' missing before Pwd, a tab",
       "Provider=PostgreSQL;Host=" + host + ";Port=" + port + ";User ID=" + server.user.value_or("") +
           ";Database=" + server.database.value_or("") + "\tPwd=" + kSecret,
       true},
      {"accepted login", with([&](auto& s) { s.database = acceptedDatabase; }), false},
  };
}

class Secrets : public ::testing::Test {
 protected:
  void SetUp() override {
    OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
    m_set = testing::TestAccountSet::Create(Engine::PostgreSQL);
    m_set->AddCalendarYear(2009);
    m_set->SetProfile("GL", "StartYear", "2009");
    m_set->SetProfile("GL", "Closed", "0");
    // The login variants are derived from these settings, so most of them differ from a working
    // connection only in the password and one more field.
    m_server = contracts::ParseConnectionString(m_set->ConnectString());
  }
  std::unique_ptr<testing::TestAccountSet> m_set;
  contracts::ConnectionSettings m_server;
  testing::TempFolder m_folder{"ostrel-secret"};
};

// Opens each connection string directly, without the dialog. The database name is dereferenced
// unchecked, so the account set's connection string must contain one.
TEST_F(Secrets, NoErrorDescriptionHoldsThePassword) {
  for (const Login& login : Logins(m_server, *m_server.database)) {
    SCOPED_TRACE(login.what);
    CaseResult result = Guarded([&] {
      CaseResult r;
      try {
        auto connection = contracts::OpenConnection(login.connectString);
        r.outcome = "connected";
        // The flag covers both wrong endings: a connection that should have been refused, and, in
        // the handler below, a leak or the refusal of a login that should work.
        r.invalidAccepted = login.refused;
      } catch (const platform::Error& error) {
        const std::string leak = Leak(error.Description() + error.Source() + error.what(), {kSecret});
        r.outcome = "refused, " + (leak.empty() ? std::string("no secret in the error") : "LEAKS " + leak);
        r.invalidAccepted = !leak.empty() || !login.refused;
      }
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("secret: error description", login.what, result);
  }
}

// Drives the whole dialog for each login and searches everything it printed or displayed. Refused
// logins end at their warning, so only the accepted one is meant to run the modal script.
TEST_F(Secrets, WinShowShowsAndPrintsNoSecret) {
  testing::HostSetup host;
  entry::Application app;
  for (const Login& login : Logins(m_server, *m_server.database)) {
    SCOPED_TRACE(login.what);
    // The outer braces keep the semicolons of the connection string inside one value. For the case
    // with an unclosed brace, the outer '}' ends the value, and the inner string arrives still
    // unclosed.
    const std::string context = "ConnectString={" + login.connectString + "};UserName=tester;UserID=1";
    host.ui.ClearEvents();
    if (login.refused) host.ui.QueueAnswer(platform::MsgAnswer::Ok);  // the refusal's warning
    host.ui.SetModalScript([&](platform::Form& form) {
      auto& f = dynamic_cast<dialog::frmFiscal&>(form);
      // The person breaks a date and presses OK (a refusal), then closes.
      ASSERT_TRUE(f.chkMonth.UserClick());
      // The two edits put 15 January in one cell and 10 January in the next, so the dates run
      // backwards when OK is pressed.
      ASSERT_TRUE(f.qr.BeginEdit(4, 2));
      f.qr.TypeText("2009-01-15");
      f.qr.EndEdit();
      ASSERT_TRUE(f.qr.BeginEdit(5, 2));
      f.qr.TypeText("2009-01-10");
      f.qr.EndEdit();
      ASSERT_TRUE(f.cmdOK.UserClick());
      // Queued only after OK has been pressed, so nothing raised by OK can use up the answer meant
      // for the question on leaving.
      host.ui.QueueAnswer(platform::MsgAnswer::No);  // "是否保存修改？" on leaving
      ASSERT_TRUE(f.cmdCancel.UserClick());
    });
    const fs::path output = m_folder.Path() / "output.txt";
    CaseResult result = Guarded([&] {
      CaseResult r;
      bool saved = false;
      {
        // Lives in its own block so that its destructor has flushed and restored the streams
        // before the file is read.
        CapturedOutput capture(output);
        saved = app.WinShow(context);
      }
      std::string seen = testing::ReadAll(output);
      // Titles, texts and unanswered prompts are joined with the captured output, so a single
      // search covers them all.
      for (const platform::UiEvent& event : host.ui.Events()) seen += event.title + "\n" + event.text + "\n";
      for (const std::string& text : host.ui.Unanswered()) seen += text + "\n";
      const std::string leak = Leak(seen, {kSecret, context, login.connectString});
      r.outcome = std::string(saved ? "saved" : "not saved") + ", " + std::to_string(host.ui.Events().size()) +
                  " events, " + (leak.empty() ? "no secret seen" : "LEAKS " + leak);
      r.invalidAccepted = !leak.empty();
      return r;
    });
    EXPECT_TRUE(host.ui.Unanswered().empty());
    // An answer left in the queue would be taken by the next login's first message and blur the
    // cases.
    EXPECT_EQ(host.ui.PendingAnswers(), 0u);
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("secret: WinShow", login.what, result);
  }
}

// Runs the launcher with `args` and answers its exit status (-1 when a signal
// ended it); its standard output and error, in the order written, go to `output`.
int RunLauncher(const std::vector<std::string>& args, const fs::path& home, std::string& output,
                const std::vector<std::string>& environment = {}) {
  std::vector<std::string> argv = {OSTREL_PROOF_LAUNCHER};
  argv.insert(argv.end(), args.begin(), args.end());
  testing::ChildOptions options;
  // Both variables point into the temporary folder, so the run does not depend on the
  // configuration of the person running the tests.
  options.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string()};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  options.captureStderr = true;
  // With no input to read, the launcher cannot sit waiting on the terminal.
  options.stdinFromNull = true;
  testing::ChildProcess launcher(argv, options);
  const int status = launcher.Wait();
  output = launcher.Output();
  return status >= 0 ? status : -1;
}

TEST_F(Secrets, TheLauncherPrintsNoSecret) {
  // The path is set when the tests are built; an empty one means there is no program to start.
  if (std::string(OSTREL_PROOF_LAUNCHER).empty()) GTEST_SKIP() << "the launcher is not built here";
  const fs::path home = m_folder.Path() / "home";
  fs::create_directory(home);
  const fs::path script = m_folder.Path() / "script.jsonl";
  const fs::path secretFile = m_folder.Path() / "connect.txt";
  for (const Login& login : Logins(m_server, *m_server.database)) {
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the launcher reads it. The script below is written the same way.
    std::ofstream(secretFile) << login.connectString << "\n";
    // A refused login shows its warning before the dialog could open.
    std::ofstream(script)
        << (login.refused ? "{\"answer\": \"ok\"}\n" : "")
        << "{\"click\": \"chkMonth\"}\n"
           "{\"edit\": [4, 2], \"text\": \"2009-01-15\"}\n"
           "{\"edit\": [5, 2], \"text\": \"2009-01-10\"}\n"
           "{\"click\": \"cmdOK\"}\n{\"dump\": true}\n{\"answer\": \"no\"}\n{\"click\": \"cmdCancel\"}\n";
    // The file and the environment carry the string as it is: no shell.
    struct Way {
      const char* name;
      std::vector<std::string> args;
      std::vector<std::string> environment;
    };
    // Neither way puts the connection string among the arguments: one passes a file name, the
    // other the word env and a variable.
    const std::vector<Way> ways = {
        {"--connect @FILE", {"open", "--connect", "@" + secretFile.string(), "--script", script.string()}, {}},
        {"--connect env",
         {"open", "--connect", "env", "--script", script.string()},
         {"OSTREL_CONNECT=" + login.connectString}},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(login.what + " via " + way.name);
      CaseResult result = Guarded([&] {
        CaseResult r;
        std::string seen;
        const int status = RunLauncher(way.args, home, seen, way.environment);
        const std::string leak = Leak(seen, {kSecret, login.connectString});
        r.outcome = "exit " + std::to_string(status) + ", " + std::to_string(seen.size()) + " bytes out, " +
                    (leak.empty() ? "no secret seen" : "LEAKS " + leak);
        // 1: WinShow answered False; 2 would be a script that stopped.
        EXPECT_EQ(status, 1) << seen.substr(0, 400);
        // Status 1 is expected for every login, the accepted one included, because its script
        // cancels. A signal (-1) or a status above 2 counts as a crash; 2 fails the expectation
        // above without being one.
        r.crashed = status < 0 || status > 2;
        r.invalidAccepted = !leak.empty();
        // Finding no secret in empty output would prove nothing, so the launcher must have written
        // something.
        EXPECT_FALSE(seen.empty());
        return r;
      });
      EXPECT_FALSE(result.crashed) << result.outcome;
      EXPECT_FALSE(result.invalidAccepted) << result.outcome;
      Record("secret: launcher", login.what + " via " + way.name, result);
    }
  }
}

}  // namespace
}  // namespace ostrel::proof
