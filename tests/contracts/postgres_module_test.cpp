// The PostgreSQL engine as a module loaded on first use: where it is looked
// for, and what a caller is told when it cannot be loaded. Its connections are
// what every PostgreSQL test of the other folders uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/error.h"
#include "storage/postgres/postgres_engine.h"
#include "support/temp_files.h"

namespace ostrel::contracts {
namespace {

using storage::kPostgresModuleFile;
using storage::LoadPostgresModule;
using storage::PostgresModulePath;
using ::testing::HasSubstr;

TEST(PostgresModuleTest, IsLookedForBesideTheStorageLibraryAndIsThere) {
  const std::filesystem::path module = PostgresModulePath();
  EXPECT_EQ(module.filename(), kPostgresModuleFile);
  EXPECT_TRUE(std::filesystem::exists(module.parent_path() / "libostrel_storage.so")) << module;
  EXPECT_TRUE(std::filesystem::exists(module)) << module;
  EXPECT_NE(LoadPostgresModule(module), nullptr);
}

TEST(PostgresModuleTest, AFileThatCannotBeLoadedIsADatabaseErrorNamingTheModule) {
  const testing::TempFolder temp("ostrel-pg-module-test");
  const std::filesystem::path& folder = temp.Path();
  const std::filesystem::path notALibrary = folder / "not-a-library.so";
  // Longer than an ELF header, so that the loader reads one and refuses it.
  std::ofstream(notALibrary) << std::string(256, 'x');
  // Any shared object without the entry point: the contracts library itself.
  const std::filesystem::path withoutEntry = PostgresModulePath().parent_path() / "libostrel_contracts.so";
  struct Case {
    std::filesystem::path file;
    const char* reason;
  };
  const Case cases[] = {
      {folder / "missing.so", "No such file"},
      {notALibrary, "invalid ELF header"},
      {withoutEntry, "does not export ostrel_pg_open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      LoadPostgresModule(c.file);
      ADD_FAILURE() << "loaded";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.Number(), platform::kErrDatabase);
      EXPECT_THAT(error.Description(), HasSubstr("libostrel_pg.so"));
      EXPECT_THAT(error.Description(), HasSubstr(c.file.string()));
      EXPECT_THAT(error.Description(), HasSubstr(c.reason));
    }
  }
}

}  // namespace
}  // namespace ostrel::contracts
