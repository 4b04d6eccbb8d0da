// Which account set a connection string names, however it is spelled.
#include "contracts/account_set_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contracts/connection_string.h"

namespace ostrel::contracts {
namespace {

std::string IdentityOf(const std::string& connectString) {
  return AccountSetIdentity(ParseConnectionString(connectString));
}

TEST(AccountSetIdentityTest, OneFileOrDatabaseHoweverItIsSpelled) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ostrel-identity";
  std::filesystem::create_directories(folder / "sub");
  const std::string file = std::filesystem::weakly_canonical(folder / "a.db").string();
  struct Case {
    const char* name;
    std::string connectString;
    std::string identity;
  };
  const std::vector<Case> cases = {
      {"a SQLite file", "Provider=SQLite;Data Source=" + file, file},
      {"keys in another case, blanks around them", " provider = sqlite ; DATA SOURCE = " + file + " ", file},
      {"a path through . and ..", "Provider=SQLite;Data Source=" + (folder / "sub" / ".." / "." / "a.db").string(),
       file},
      {"another file", "Provider=SQLite;Data Source=" + (folder / "b.db").string(),
       std::filesystem::weakly_canonical(folder / "b.db").string()},
      {"a PostgreSQL database", "Provider=PostgreSQL;Host=srv;Port=5433;Database=acct;User ID=u;Password=p",
       "PostgreSQL acct@srv:5433"},
      {"the same database as another user",
       "Provider=PostgreSQL;Host=srv;Port=5433;Database=acct;User ID=auditor;Password=other",
       "PostgreSQL acct@srv:5433"},
      {"no port given", "Provider=PostgreSQL;Host=srv;Database=acct;User ID=u", "PostgreSQL acct@srv"},
      {"another database", "Provider=PostgreSQL;Host=srv;Port=5433;Database=other;User ID=u",
       "PostgreSQL other@srv:5433"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IdentityOf(c.connectString), c.identity);
  }
  // A relative path names the file in the working folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  EXPECT_EQ(IdentityOf("Provider=SQLite;Data Source=sub/../a.db"), file);
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace ostrel::contracts
