#include "host/login_context.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/error.h"

namespace ostrel::host {
namespace {

TEST(LoginContextTest, FindsConnectStringUnderTheContextGrammar) {
  struct Case {
    const char* context;
    const char* connectString;
  };
  const Case cases[] = {
      {"ConnectString={Provider=SQLite;Data Source=/tmp/a b.db};UserName=x", "Provider=SQLite;Data Source=/tmp/a b.db"},
      {"UserName=x;connectstring = { Provider=SQLite;Data Source=a } junk ;LANGUAGE=chs",
       "Provider=SQLite;Data Source=a"},
      {"CONNECTSTRING=Provider=SQLite", "Provider=SQLite"},
      {"ConnectString={Provider=SQLite;Data Source=a", "Provider=SQLite;Data Source=a"},
      {"A=x=y;ConnectString=plain;", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    EXPECT_EQ(ConnectStringOf(c.context), c.connectString);
  }
}

TEST(LoginContextTest, MissingConnectStringFailsSayingSo) {
  // An empty or blank key ends the string, so entries behind it are never read;
  // ";;" makes the next key begin with ";".
  const char* contexts[] = {"", "UserName=x;LANGUAGE=chs", "A=1; =2;ConnectString=x", "A=1;;ConnectString=x",
                            "=1;ConnectString=x"};
  for (const char* context : contexts) {
    SCOPED_TRACE(context);
    try {
      ConnectStringOf(context);
      ADD_FAILURE() << "no failure";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), platform::kErrInvalidCall);
      EXPECT_NE(e.Description().find("ConnectString"), std::string::npos) << e.Description();
    }
  }
}

// The components read the context as the dialog does: a repeated key ends
// the parse with the entries before it kept, so a dialog that opened can save.
TEST(LoginContextTest, RepeatedKeyKeepsTheEntriesBeforeItAsTheDialogDoes) {
  struct Case {
    const char* context;
    const char* connectString;
  };
  const Case cases[] = {
      {"ConnectString={Provider=SQLite;Data Source=a};UserName=x;username=y", "Provider=SQLite;Data Source=a"},
      {"ConnectString=first;CONNECTSTRING=second", "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    EXPECT_EQ(ConnectStringOf(c.context), c.connectString);
  }
  try {
    ConnectStringOf("UserName=x;username=y;ConnectString=a");
    ADD_FAILURE() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::kErrInvalidCall);
  }
}

// The context read last is not read again; each context still answers its
// own entry, and one without the entry fails every time it is asked.
TEST(LoginContextTest, EachContextAnswersItsOwnConnectStringInAnyOrder) {
  const char* first = "ConnectString=first;UserName=x";
  const char* second = "ConnectString=second";
  const char* none = "UserName=x";
  const std::vector<std::pair<const char*, const char*>> asked = {
      {first, "first"}, {first, "first"}, {second, "second"}, {none, nullptr},
      {first, "first"}, {none, nullptr},  {second, "second"},
  };
  for (const auto& [context, connectString] : asked) {
    SCOPED_TRACE(context);
    if (connectString) {
      EXPECT_EQ(ConnectStringOf(context), connectString);
    } else {
      EXPECT_THROW(ConnectStringOf(context), platform::Error);
    }
  }
}

}  // namespace
}  // namespace ostrel::host
