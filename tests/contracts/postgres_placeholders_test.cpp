// The '?' of a statement numbered for the PostgreSQL server, and left alone
// inside literals, quoted names and comments. Each row that is a whole
// statement also runs on the server, so that its reading of the literal (a
// backslash in E'' and in '' above all) is the one the numbering assumed.
#include "engines/postgres/postgres_placeholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/database.h"
#include "platform/variant.h"
#include "support/account_sets.h"

namespace ostrel::engines {
namespace {

using contracts::Engine;

struct PlaceholderCase {
  const char* name;
  std::string sql;
  std::string numbered;
  int count;
  // The first column the server answers with the values 1, 2, ... bound;
  // nullptr for a row that is no statement the server can run.
  const char* firstColumn;
};

const std::vector<PlaceholderCase>& Cases() {
  static const std::vector<PlaceholderCase> cases = {
      {"no placeholder", "SELECT 1", "SELECT 1", 0, "1"},
      {"each ? numbered in order", "UPDATE t SET a = ?, b = ? WHERE c = ?", "UPDATE t SET a = $1, b = $2 WHERE c = $3",
       3, nullptr},
      {"? inside a literal", "SELECT 'a?b', ?", "SELECT 'a?b', $1", 1, "a?b"},
      {"a doubled quote stays inside the literal", "SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1, "it's ?"},
      {"a backslash in a plain literal is an ordinary character", R"(SELECT 'C:\', ?)", R"(SELECT 'C:\', $1)", 1,
       R"(C:\)"},
      {"E'' with a quote escaped by a backslash", R"(SELECT E'it\'s ?', ?)", R"(SELECT E'it\'s ?', $1)", 1, "it's ?"},
      {"e'' in lower case", R"(SELECT e'\'?', ?)", R"(SELECT e'\'?', $1)", 1, "'?"},
      {"E'' ending in an escaped backslash", R"(SELECT E'C:\\', ?)", R"(SELECT E'C:\\', $1)", 1, R"(C:\)"},
      {"E'' with a doubled quote before an escaped one", R"(SELECT E'a''\'?', ?)", R"(SELECT E'a''\'?', $1)", 1,
       "a''?"},
      {"? inside a quoted name", R"(SELECT ? AS "why?")", R"(SELECT $1 AS "why?")", 1, "1"},
      {"a line comment ends at the end of its line", "SELECT ? -- why? 'x\n, ?", "SELECT $1 -- why? 'x\n, $2", 2, "1"},
      {"a blank line after a line comment", "SELECT ? -- why?\n\n, ?", "SELECT $1 -- why?\n\n, $2", 2, "1"},
      {"a block comment, a quote in it", "SELECT /* 2*3? ' */ ?", "SELECT /* 2*3? ' */ $1", 1, "1"},
      {"a literal left open keeps the rest", "SELECT 'a?", "SELECT 'a?", 0, nullptr},
  };
  return cases;
}

TEST(PostgresPlaceholdersTest, NumbersOnlyThePlaceholdersOutsideLiteralsNamesAndComments) {
  for (const PlaceholderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    int count = -1;
    EXPECT_EQ(NumberPlaceholders(c.sql, count), c.numbered);
    EXPECT_EQ(count, c.count);
  }
}

TEST(PostgresPlaceholdersTest, TheServerReadsTheLiteralsAsTheyWereLeft) {
  OSTREL_REQUIRE_ENGINE(Engine::PostgreSQL);
  const auto set = testing::TestAccountSet::Create(Engine::PostgreSQL, /*withSchema=*/false);
  const auto db = set->Open();
  for (const PlaceholderCase& c : Cases()) {
    if (c.firstColumn == nullptr) continue;
    SCOPED_TRACE(c.name);
    contracts::Params values;
    for (int i = 1; i <= c.count; ++i) values.push_back(platform::Variant(i));
    const auto rows = db->Query(c.sql, values);
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->Field(0).ToText(), c.firstColumn);
  }
}

}  // namespace
}  // namespace ostrel::engines
