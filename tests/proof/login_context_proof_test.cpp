// Hostile login-context strings: the parser and WinShow never crash, every
// failure is a numbered error or a message, a repeated key never replaces the
// first value, and a context without a usable connection never opens the
// dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "entry/application.h"
#include "host_setup.h"
#include "login/cparse.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "proof_report.h"
#include "support/account_sets.h"

namespace ostrel::proof {
namespace {

using platform::MsgAnswer;
using platform::MsgIcon;
using platform::UiEvent;

// 2^20 = 1048576 bytes, used as a key's value, as a file path and as a whole connection string.
// Printable shortens it wherever it reaches a trace or the report.
const std::string kMegabyte(std::size_t{1} << 20, 'x');

// A std::string built from a char pointer stops at the first NUL, so the two halves are joined
// around an explicit '\0'. WithNul("ConnectString=a", "b;UserName=c") is 15 + 1 + 12 = 28 bytes
// long.
std::string WithNul(const char* before, const char* after) {
  return std::string(before) + '\0' + after;
}

// Reads a property: its value, or the numbered error it failed with.
struct Read {
  // Becomes true only once the property has returned. After a failure, value stays empty and
  // number holds the error's number; the default 0 therefore means that no numbered error was
  // seen.
  bool ok = false;
  std::string value;
  int32_t number = 0;
  bool described = false;
};

// Catches platform::Error alone. Any other exception passes through to the Guarded call around the
// case, which counts it as a crash instead of an ordinary failed read.
Read ReadProperty(const std::function<std::string()>& property) {
  Read read;
  try {
    read.value = property();
    read.ok = true;
  } catch (const platform::Error& error) {
    read.number = error.Number();
    read.described = !error.Description().empty();
  }
  return read;
}

// Each input is parsed by a fresh CParse and then read back, even when parsing threw, because
// entries stored before the stop must stay readable. "UserID=1;userid=2;UserName=behind" stops at
// the second key: UserID still reads "1", and UserName fails since it was never reached.
TEST(BadLoginContext, ParserStoresOrFailsWithANumberAndKeepsTheFirstOfARepeatedKey) {
  struct Case {
    std::string input;
    // Keys that must read back this value; "" with mustFail true: must fail.
    std::vector<std::pair<std::string, std::string>> reads;
    // Keys whose read must throw. "UserID" is special: it is read through the numeric UserID(),
    // the others through GetProperty().
    std::vector<std::string> mustFail;
  };
  // The brace rows fix the value syntax. A brace opens a quoted value only at its start and the
  // first '}' closes it, so "{{x}}}" reads "{x" and the leftover braces are dropped. Without a
  // closing brace the value runs to the end, semicolons included. An empty key ends parsing
  // quietly, while a repeated key, compared without regard to case, ends it with an error.
  // 99999999999 exceeds the 32-bit maximum of 2147483647.
  const std::vector<Case> cases = {
      {";", {}, {"ConnectString"}},
      {"=", {}, {"ConnectString", "="}},
      {"   ", {}, {"ConnectString"}},
      {"{", {}, {"ConnectString"}},
      {"}", {}, {"ConnectString"}},
      {"{{}}", {}, {"ConnectString"}},
      {"ConnectString={{x}}};UserName=a", {{"ConnectString", "{x"}, {"UserName", "a"}}, {}},
      {"ConnectString={x;UserName=a", {{"ConnectString", "x;UserName=a"}}, {"UserName"}},
      {"ConnectString=}x{;UserName={", {{"ConnectString", "}x{"}, {"UserName", ""}}, {}},
      {"ConnectString=a;CONNECTSTRING=b", {{"ConnectString", "a"}}, {}},
      {"UserID=1;userid=2;UserName=behind", {{"UserID", "1"}}, {"UserName"}},
      {"connectstring={c};USERNAME=u;dbms name=d", {{"ConnectString", "c"}, {"UserName", "u"}, {"DBMS Name", "d"}}, {}},
      {"=x;ConnectString=y", {}, {"ConnectString"}},
      {"UserName=a; =b;ConnectString=c", {{"UserName", "a"}}, {"ConnectString"}},
      {WithNul("ConnectString=a", "b;UserName=c"), {{"ConnectString", WithNul("a", "b")}, {"UserName", "c"}}, {}},
      {WithNul("", "=1;UserName=c"), {{std::string(1, '\0'), "1"}, {"UserName", "c"}}, {}},
      {"\xff\xfe=\xc3\x28;UserName=\x80", {{"\xff\xfe", "\xc3\x28"}, {"UserName", "\x80"}}, {}},
      {"UserName=" + kMegabyte, {{"UserName", kMegabyte}}, {}},
      {"ConnectString={" + kMegabyte + "};A=1", {{"ConnectString", kMegabyte}, {"A", "1"}}, {}},
      {std::string(1 << 20, ';'), {}, {"ConnectString"}},
      {std::string(1 << 20, '{'), {}, {"ConnectString"}},
      {"UserID=abc", {}, {"UserID"}},
      {"UserID=12abc", {}, {"UserID"}},
      {"UserID=99999999999", {}, {"UserID"}},
      {"UserID=\xef\xbc\x91\xef\xbc\x92", {}, {"UserID"}},  // full-width digits
      {"UserID=", {}, {"UserID"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.input));
    CaseResult result = Guarded([&] {
      CaseResult r;
      login::CParse parse;
      try {
        // Parsing has two permitted endings: it returns true, or it throws the duplicate-key
        // error. Malformed braces and empty keys must take the first, and their effect shows only
        // in the reads below.
        EXPECT_TRUE(parse.ParseString(c.input));
        r.outcome = "parsed";
      } catch (const platform::Error& error) {
        EXPECT_EQ(error.Number(), platform::kErrDuplicateKey);
        EXPECT_FALSE(error.Description().empty());
        r.outcome = "error " + platform::FormatErrorNumber(error.Number());
      }
      // The raw text must come back byte for byte, embedded NULs included, whether or not parsing
      // stopped early.
      EXPECT_EQ(parse.PropsString(), c.input);
      for (const auto& [key, value] : c.reads) {
        const Read read = ReadProperty([&] { return parse.GetProperty(key); });
        EXPECT_TRUE(read.ok && read.value == value) << "key " << Printable(key);
        // A failed expectation is not visible to the report, so the same condition is also stored
        // in the case's result.
        if (!read.ok || read.value != value) r.invalidAccepted = true;
      }
      for (const std::string& key : c.mustFail) {
        // Text such as "12abc" can be stored as a value, so the rows about bad numbers have to go
        // through the conversion in UserID() to see a failure.
        const Read read = key == "UserID" ? ReadProperty([&] { return std::to_string(parse.UserID()); })
                                          : ReadProperty([&] { return parse.GetProperty(key); });
        EXPECT_FALSE(read.ok) << "key " << key << " answered " << Printable(read.value);
        EXPECT_NE(read.number, 0);
        EXPECT_TRUE(read.described);
        if (read.ok) r.invalidAccepted = true;
        r.outcome += ", " + Printable(key) + " fails " + platform::FormatErrorNumber(read.number);
      }
      // Every property answers or fails with a number and a description.
      const std::vector<std::function<std::string()>> properties = {
          [&] { return parse.UserName(); },    [&] { return std::to_string(parse.UserID()); },
          [&] { return parse.ConDBMSName(); }, [&] { return parse.ConDBMSVersion(); },
          [&] { return parse.ConStr(); },      [&] { return std::string(parse.IsIndustry() ? "1" : "0"); },
          [&] { return parse.LanguageID(); },
      };
      // Which properties succeed depends on the input, so this loop asks only for one of two
      // endings: a value, or an error with both a non-zero number and a description.
      for (const auto& property : properties) {
        const Read read = ReadProperty(property);
        EXPECT_TRUE(read.ok || (read.number != 0 && read.described));
      }
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    Record("login context: CParse", c.input, result);
  }
}

class BadLoginContextWinShow : public ::testing::Test {
 protected:
  // Runs one context through WinShow. The events are cleared first, so the message boxes counted
  // afterwards belong to this context alone. If WinShow throws, saved keeps the value the caller
  // gave it, while shown still tells whether the dialog had opened.
  CaseResult Show(const std::string& context, bool& shown, bool& saved) {
    host.ui.ClearEvents();
    shown = false;
    // The script holds a reference to the caller's variable, so every call installs a new one
    // before WinShow can run it.
    host.ui.SetModalScript([&](platform::Form&) { shown = true; });
    saved = app.WinShow(context);
    CaseResult result;
    result.outcome = std::string(shown ? "dialog shown" : "not shown") + ", " +
                     std::to_string(host.ui.MessageBoxes().size()) + " message(s)";
    for (const UiEvent& box : host.ui.MessageBoxes()) result.outcome += " \"" + box.text.substr(0, 80) + "\"";
    return result;
  }

  // Declared before app, so it is constructed first and destroyed last.
  testing::HostSetup host;
  entry::Application app;
};

// Every context gets exactly one queued Ok and must use it on exactly one warning. A second box
// would break the count, and an opened dialog would set shown through the modal script.
TEST_F(BadLoginContextWinShow, WithoutAUsableConnectionOneWarningAndNoDialog) {
  auto set = testing::TestAccountSet::Create(contracts::Engine::SQLite);
  // 12 is the length of "Data Source=". Everything after it, up to the end of the connection
  // string, is taken as the file path.
  const std::string file = set->ConnectString().substr(set->ConnectString().find("Data Source=") + 12);
  // Several rows contain a connection that would work if it were reached or read differently. In
  // the last one the first '}' closes the outer brace, which leaves "Data Source={" plus the path,
  // with its own brace still open.
  const std::vector<std::string> contexts = {
      ";",
      "=",
      "   ",
      "{",
      "}",
      "ConnectString",
      "ConnectString=",
      "ConnectString={",
      "ConnectString={}",
      "ConnectString= { } ;UserName=a",
      "=x;" + set->Context(),                     // the empty key stops before it
      "UserName=a;username=b;" + set->Context(),  // the repeated key stops before it
      "ConnectString=" + set->ConnectString(),    // unbraced: the value ends at its first ';'
      "ConnectString={Provider=SQLite;Data Source=" + file + std::string(1, '\0') + "x}",
      WithNul("ConnectString={Provider=SQLite", ";Data Source=x}"),
      "ConnectString={Provider=SQLite;Data Source=\xff\xfe.db}",
      "ConnectString={Provider=\xc3\x28;Data Source=x}",
      "ConnectString={Provider=SQLite;Data Source=/" + kMegabyte + "}",
      "ConnectString={" + kMegabyte + "}",
      "ConnectString={Provider=SQLite;Data Source={" + file + "}}",
  };
  for (const std::string& context : contexts) {
    SCOPED_TRACE(Printable(context));
    host.ui.QueueAnswer(MsgAnswer::Ok);
    bool shown = false;
    bool saved = false;
    CaseResult result = Guarded([&] { return Show(context, shown, saved); });
    EXPECT_FALSE(shown);
    EXPECT_FALSE(saved);
    // ASSERT rather than EXPECT, because the checks below index the first box.
    ASSERT_EQ(host.ui.MessageBoxes().size(), 1u) << result.outcome;
    EXPECT_EQ(host.ui.MessageBoxes()[0].icon, MsgIcon::Warning);
    EXPECT_FALSE(host.ui.MessageBoxes()[0].text.empty());
    EXPECT_TRUE(host.ui.Unanswered().empty());
    result.invalidAccepted = shown || saved;
    Record("login context: WinShow refused", context, result);
  }
}

// The counterpart of the refusal test: harmless or repeated entries around a good connection must
// neither raise a message nor move the dialog to another one.
TEST_F(BadLoginContextWinShow, JunkBesideAUsableConnectionLeavesTheDialogOnThatConnection) {
  auto set = testing::TestAccountSet::Create(contracts::Engine::SQLite);
  set->AddCalendarYear(2009);
  set->SetProfile("GL", "StartYear", "2009");
  // A second working account set. Its connection string appears only behind the first, so a later
  // key that won would show up as a different string.
  auto other = testing::TestAccountSet::Create(contracts::Engine::SQLite);
  const std::vector<std::string> contexts = {
      set->Context("username=again"),
      set->Context(";;;"),
      set->Context("{"),
      set->Context("}"),
      set->Context("="),
      set->Context(WithNul("A=", "")),
      set->Context("LANGUAGE=\xff\xfe"),
      set->Context("AcctType=" + kMegabyte),
      "connectstring={" + set->ConnectString() + "};CONNECTSTRING={" + other->ConnectString() + "}",
      "ConnectString={" + set->ConnectString() + "}garbage;ConnectString={" + other->ConnectString() + "}",
  };
  for (const std::string& context : contexts) {
    SCOPED_TRACE(Printable(context));
    // Fresh for each context. If the dialog never opens it stays empty and the comparison below
    // fails, instead of passing on the previous context's string.
    std::string connectString;
    host.ui.ClearEvents();
    host.ui.SetModalScript(
        [&](platform::Form& form) { connectString = dynamic_cast<dialog::frmFiscal&>(form).m_strConnectString; });
    CaseResult result = Guarded([&] {
      CaseResult r;
      const bool saved = app.WinShow(context);
      r.outcome = std::string("dialog on ") + (connectString == set->ConnectString() ? "the first" : "another") +
                  " connection, " + (saved ? "saved" : "not saved");
      // The script only reads a field and presses nothing, so WinShow has nothing to report as
      // saved.
      EXPECT_FALSE(saved);
      return r;
    });
    EXPECT_EQ(connectString, set->ConnectString());
    EXPECT_TRUE(host.ui.MessageBoxes().empty());
    EXPECT_TRUE(host.ui.Unanswered().empty());
    result.changedTarget = connectString != set->ConnectString();
    result.invalidAccepted = result.changedTarget;
    Record("login context: WinShow opened", context, result);
  }
}

}  // namespace
}  // namespace ostrel::proof
