#include "login/cparse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "support/error_number.h"

namespace ostrel::login {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

using ::ostrel::testing::ErrorNumberOf;

// The stored entries are checked for failing parses too, so an error case lists what was read
// before the failure.
struct ParseCase {
  const char* what;
  std::string context;
  Entries stored;
  std::vector<std::string> absent;  // keys that must not be stored
  int32_t error = 0;                // the number ParseString fails with, 0 when it answers
};

// The braces let the ConnectString value hold ';' and '=' of its own, and the blanks around
// administrator are there to be trimmed.
const std::string kWorkedExample =
    "ConnectString={Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=(local);Initial Catalog=Acct01};"
    "UserName= administrator ;UserID=16394;DBMS Name=Microsoft SQL Server;DBMS Version=08.00.2039;"
    "AcctType=gy;LANGUAGE=chs";

TEST(CParse, StoresWhatTheGrammarReads) {
  const std::vector<ParseCase> cases = {
      {"worked example",
       kWorkedExample,
       {{"ConnectString", "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=(local);Initial Catalog=Acct01"},
        {"UserName", "administrator"},
        {"UserID", "16394"},
        {"DBMS Name", "Microsoft SQL Server"},
        {"DBMS Version", "08.00.2039"},
        {"AcctType", "gy"},
        {"LANGUAGE", "chs"},
        {"userid", "16394"}},
       {"Provider", "Integrated Security"}},
      {"empty", "", {}, {"A", ""}},
      {"no final separator", "A=1;B=2", {{"A", "1"}, {"B", "2"}}, {}},
      {"final separator", "A=1;B=2;", {{"A", "1"}, {"B", "2"}}, {}},
      {"plain value holding '='", "A=x=y;B=1", {{"A", "x=y"}, {"B", "1"}}, {}},
      {"key without '=' at the end", "A=1;B", {{"A", "1"}, {"B", ""}}, {}},
      {"empty key first", "=1;A=2", {}, {"A", "1"}},
      {"blank key in the middle", "A=1; =2;B=3", {{"A", "1"}}, {"B"}},
      {"two separators in a row", "A=1;;B=2", {{"A", "1"}, {";B", "2"}}, {"B"}},
      {"braced value without '}'", "A={x;B=2", {{"A", "x;B=2"}}, {"B"}},
      {"text between '}' and ';' dropped", "A={x}y;B=2", {{"A", "x"}, {"B", "2"}}, {"y"}},
      {"blanks around keys and values, also inside braces", "A = { x } ;", {{"A", "x"}}, {}},
      {"only blanks are trimmed", "A=\t1\n;B= \t2 ", {{"A", "\t1\n"}, {"B", "\t2"}}, {}},
      {"braces only at the start of a value", "A=x{y};B=1", {{"A", "x{y}"}, {"B", "1"}}, {}},
      {"NUL bytes are ordinary characters",
       std::string("A=x\0y;B\0=2", 10),
       {{"A", std::string("x\0y", 3)}, {std::string("B\0", 2), "2"}},
       {"B"}},
      {"invalid UTF-8 is kept as it is", "A=\xff\xfe;\xc3=\x80", {{"A", "\xff\xfe"}, {"\xc3", "\x80"}}, {}},
      {"repeated key, other case", "UserName=a;username=b", {{"UserName", "a"}}, {}, platform::kErrDuplicateKey},
      {"only ASCII letters fold: upper and lower A-umlaut are two keys",
       "\xC3\x84=1;\xC3\xA4=2",
       {{"\xC3\x84", "1"}, {"\xC3\xA4", "2"}},
       {}},
      {"repeated key keeps the entries before it",
       "A=1;B=2;a=3;C=4",
       {{"A", "1"}, {"B", "2"}},
       {"C"},
       platform::kErrDuplicateKey},
  };
  const auto expectStored = [](const CParse& parse, const ParseCase& c) {
    EXPECT_EQ(parse.PropsString(), c.context);
    for (const auto& [key, value] : c.stored) {
      SCOPED_TRACE("key " + key);
      std::string got;
      EXPECT_EQ(ErrorNumberOf([&] { got = parse.GetProperty(key); }), 0);
      EXPECT_EQ(got, value);
    }
    for (const std::string& key : c.absent) {
      SCOPED_TRACE("absent key " + key);
      EXPECT_EQ(ErrorNumberOf([&] { parse.GetProperty(key); }), platform::kErrInvalidCall);
    }
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    CParse parse;
    if (c.error == 0) {
      EXPECT_TRUE(parse.ParseString(c.context));
    } else {
      EXPECT_EQ(ErrorNumberOf([&] { parse.ParseString(c.context); }), c.error);
    }
    expectStored(parse, c);
    // The component's reading stores the same entries and goes on past a
    // repeated key, which ends it.
    SCOPED_TRACE("ReadLoginContext");
    std::optional<CParse> read;
    EXPECT_EQ(ErrorNumberOf([&] { read.emplace(ReadLoginContext(c.context)); }), 0);
    if (read) expectStored(*read, c);
  }
}

TEST(CParse, PropertiesOfTheWorkedExample) {
  CParse parse;
  ASSERT_TRUE(parse.ParseString(kWorkedExample));
  EXPECT_EQ(parse.ConStr(), "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=(local);Initial Catalog=Acct01");
  EXPECT_EQ(parse.UserName(), "administrator");
  EXPECT_EQ(parse.UserID(), 16394);
  EXPECT_EQ(parse.ConDBMSName(), "Microsoft SQL Server");
  EXPECT_EQ(parse.ConDBMSVersion(), "08.00.2039");
  EXPECT_TRUE(parse.IsIndustry());
  EXPECT_EQ(parse.LanguageID(), "chs");
  // The raw text still has the braces and blanks that ConStr and UserName leave out.
  EXPECT_EQ(parse.PropsString(), kWorkedExample);
}

TEST(CParse, KeyedPropertiesFailWhenTheirKeyIsMissing) {
  CParse never;  // not parsed at all
  CParse empty;
  ASSERT_TRUE(empty.ParseString(""));
  for (CParse* parse : {&never, &empty}) {
    SCOPED_TRACE(parse == &never ? "never parsed" : "parsed the empty string");
    // The lambdas hold the loop's pointer by reference, so they have to run within the same pass,
    // as the loop below does.
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"UserName", [&] { parse->UserName(); }},       {"UserID", [&] { parse->UserID(); }},
        {"ConDBMSName", [&] { parse->ConDBMSName(); }}, {"ConDBMSVersion", [&] { parse->ConDBMSVersion(); }},
        {"ConStr", [&] { parse->ConStr(); }},           {"IsIndustry", [&] { parse->IsIndustry(); }},
        {"LanguageID", [&] { parse->LanguageID(); }},   {"GetProperty", [&] { parse->GetProperty("A"); }},
    };
    for (const auto& [name, read] : reads) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ErrorNumberOf(read), platform::kErrInvalidCall);
    }
    EXPECT_EQ(parse->PropsString(), "");
  }
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Text that is no number, the empty one
// included, is a type mismatch, while 99999999999 is a number that an int32_t cannot hold and so
// an overflow.
TEST(CParse, UserIdIsTheNumberRoundedHalfToEven) {
  const std::vector<std::tuple<const char*, int32_t, int32_t>> cases = {
      {"16394", 16394, 0},
      {"2.5", 2, 0},
      {"3.5", 4, 0},
      {"2.4", 2, 0},
      {"-2.5", -2, 0},
      {" 7 ", 7, 0},
      {"abc", 0, platform::kErrTypeMismatch},
      {"", 0, platform::kErrTypeMismatch},
      {"12x", 0, platform::kErrTypeMismatch},
      {"99999999999", 0, platform::kErrOverflow},
  };
  for (const auto& [text, expected, error] : cases) {
    SCOPED_TRACE(std::string("UserID=") + text);
    CParse parse;
    // The parse succeeds for the bad texts as well; the value is kept as text and the failure
    // shows when UserID is read.
    ASSERT_TRUE(parse.ParseString(std::string("UserID=") + text));
    int32_t got = 0;
    EXPECT_EQ(ErrorNumberOf([&] { got = parse.UserID(); }), error);
    if (error == 0) {
      EXPECT_EQ(got, expected);
    }
  }
}

// The whole trimmed value has to match, so "gy2" and an empty value answer false instead of
// failing.
TEST(CParse, IsIndustryComparesTheUpperCasedAcctType) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"AcctType=gy", true},  {"AcctType=Gy", true},   {"AcctType=GY", true}, {"AcctType= gy", true},
      {"AcctKind=gy", false}, {"AcctType=gy2", false}, {"AcctType=", false},  {"AcctType={ gY }", true},
  };
  for (const auto& [context, industry] : cases) {
    SCOPED_TRACE(context);
    CParse parse;
    ASSERT_TRUE(parse.ParseString(context));
    // Without an AcctType key the call fails, which the table's bool cannot express, so this
    // context is picked out by its text.
    if (std::string(context).starts_with("AcctKind")) {
      EXPECT_EQ(ErrorNumberOf([&] { parse.IsIndustry(); }), platform::kErrInvalidCall);
    } else {
      EXPECT_EQ(parse.IsIndustry(), industry);
    }
  }
}

TEST(CParse, ASecondParseStartsAFreshStore) {
  CParse parse;
  ASSERT_TRUE(parse.ParseString("A=1;B=2"));
  // B is already stored by the first parse, yet this is no duplicate: keys are compared within one
  // parse only.
  ASSERT_TRUE(parse.ParseString("b=3"));
  EXPECT_EQ(parse.PropsString(), "b=3");
  EXPECT_EQ(parse.GetProperty("B"), "3");
  EXPECT_EQ(ErrorNumberOf([&] { parse.GetProperty("A"); }), platform::kErrInvalidCall);
  // Parsing its own text again reads the same entries.
  ASSERT_TRUE(parse.ParseString(parse.PropsString()));
  EXPECT_EQ(parse.GetProperty("b"), "3");
}

TEST(CParse, LargeContextsParseInLinearTime) {
  // One value of 1,048,576 characters, used below both in braces and plain, so that both ways of
  // finding a value's end run over a long text.
  const std::string big(1 << 20, 'v');
  std::string many;
  // The keys k0 to k99999 all differ, so the parse is not cut short by a duplicate.
  for (int i = 0; i < 100000; ++i) many += "k" + std::to_string(i) + "={" + std::to_string(i) + "};";

  // The steady clock does not follow changes of the system time, which could otherwise upset the
  // bound below.
  auto started = std::chrono::steady_clock::now();
  CParse parse;
  ASSERT_TRUE(parse.ParseString("ConnectString={" + big + "};UserName=" + big));
  EXPECT_EQ(parse.ConStr(), big);
  EXPECT_EQ(parse.UserName(), big);
  CParse entries;
  ASSERT_TRUE(entries.ParseString(many));
  EXPECT_EQ(entries.GetProperty("K99999"), "99999");
  // A parse that copied the rest of the text per entry would take minutes here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
}  // namespace ostrel::login
