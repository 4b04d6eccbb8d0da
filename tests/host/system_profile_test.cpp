/*
 * Exercises SystemProfile against an account set on each engine that AllEngines lists. A test
 * writes through Setprofile with the account set's context string, then reads back through
 * GetProfile or, to see the stored rows themselves, through Rows, which queries t_SystemProfile
 * directly. Counting rows tells an update from a second insert, and the expected lists rely on a
 * table that starts empty.
 */
#include "host/system_profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contracts/database.h"
#include "platform/error.h"
#include "support/account_sets.h"

namespace ostrel::host {
namespace {

class SystemProfileTest : public testing::EngineAccountSetTest {
 protected:
  void SetUp() override {
    EngineAccountSetTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the next
    // line would go on to use m_set in a skipped test.
    if (IsSkipped()) return;
    m_context = m_set->Context();
  }

  // Every row of t_SystemProfile as "category|key|value|readonly".
  std::vector<std::string> Rows() {
    auto rs =
        m_set->Open()->Query("SELECT FCategory, FKey, FValue, FReadonly FROM t_SystemProfile ORDER BY FCategory, FKey");
    std::vector<std::string> rows;
    for (; !rs->Eof(); rs->MoveNext()) {
      rows.push_back(rs->Field(0).ToText() + "|" + rs->Field(1).ToText() + "|" + rs->Field(2).ToText() + "|" +
                     rs->Field(3).ToText());
    }
    return rows;
  }

  std::string m_context;
  SystemProfile m_profile;
};

// Category and key together name a row: the second write replaces 2009 with 2010, while PA keeps a
// StartYear of its own. A key never written reads as an empty string and not as an error.
TEST_P(SystemProfileTest, InsertsThenUpdatesOneRow) {
  m_profile.Setprofile(m_context, "GL", "StartYear", "2009", true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"GL|StartYear|2009|0"}));
  m_profile.Setprofile(m_context, "GL", "StartYear", "2010", true);
  m_profile.Setprofile(m_context, "PA", "StartYear", "2011", true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"GL|StartYear|2010|0", "PA|StartYear|2011|0"}));
  EXPECT_EQ(m_profile.GetProfile(m_context, "GL", "StartYear"), "2010");
  EXPECT_EQ(m_profile.GetProfile(m_context, "PA", "StartYear"), "2011");
  EXPECT_EQ(m_profile.GetProfile(m_context, "GL", "StartPeriod"), "");
}

TEST_P(SystemProfileTest, UpdatesAnEntryTheAccountSetAlreadyHad) {
  m_set->SetProfile("GL", "Closed", "0");
  m_profile.Setprofile(m_context, "GL", "Closed", "1", true);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(m_profile.GetProfile(m_context, "GL", "Closed"), "1");
}

TEST_P(SystemProfileTest, StoresTheTextFormOfEachValueType) {
  struct Case {
    const char* key;
    platform::Variant value;
    const char* stored;
  };
  // The braces fix which integer type the Variant is built from. An empty Variant is stored as an
  // empty string, unlike Null, which NullValueWritesNothing expects to be refused.
  const Case cases[] = {
      {"Double", 1.0, "1"},
      {"Negative", -2.0, "-2"},
      {"Int16", int16_t{1}, "1"},
      {"Int32", int32_t{13}, "13"},
      {"Bool", true, "True"},
      {"Empty", platform::Variant(), ""},
      {"Dates", "0101020103010401", "0101020103010401"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    m_profile.Setprofile(m_context, "GL", c.key, c.value, true);
    EXPECT_EQ(m_profile.GetProfile(m_context, "GL", c.key), c.stored);
  }
}

TEST_P(SystemProfileTest, QuotesAndSeparatorsStayValues) {
  const std::string tricky[] = {"it's", "a;b=c", "'; DROP TABLE t_SystemProfile; --", "{x}", "\"q\"", "中文 值"};
  for (const auto& text : tricky) {
    SCOPED_TRACE(text);
    m_profile.Setprofile(m_context, "GL", text, text, true);
    m_profile.Setprofile(m_context, text, "Key", text, true);
    EXPECT_EQ(m_profile.GetProfile(m_context, "GL", text), text);
    EXPECT_EQ(m_profile.GetProfile(m_context, text, "Key"), text);
  }
  // Each of the 6 texts is written once as a key under GL and once as a category, so 12 rows mean
  // that no two entries fell together.
  EXPECT_EQ(Rows().size(), 2 * std::size(tricky));
}

TEST_P(SystemProfileTest, ContextWithoutConnectStringFails) {
  std::string context = "UserName=tester;LANGUAGE=chs";
  // A plain try block instead of EXPECT_THROW, because the number and description are inspected;
  // ADD_FAILURE is reached only if nothing was thrown.
  try {
    m_profile.Setprofile(context, "GL", "StartYear", "2009", true);
    ADD_FAILURE() << "no failure";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.Number(), 0);
    EXPECT_NE(e.Description().find("ConnectString"), std::string::npos) << e.Description();
  }
  EXPECT_THROW(m_profile.GetProfile(context, "GL", "StartYear"), platform::Error);
  EXPECT_TRUE(Rows().empty());
}

TEST_P(SystemProfileTest, NullValueWritesNothing) {
  m_profile.Setprofile(m_context, "GL", "StartYear", "2009", true);
  EXPECT_THROW(m_profile.Setprofile(m_context, "GL", "StartYear", platform::Variant::Null(), true), platform::Error);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"GL|StartYear|2009|0"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemProfileTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::host
