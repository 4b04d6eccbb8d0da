// check, show and history on a SQLite file the person may only read: each form reads
// it, and none writes to the file, creates anything beside it, or creates a
// file that is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "account_set_commands.h"
#include "contracts/connection_string.h"

namespace ostrel::testing {
namespace {

using ::testing::HasSubstr;

// A set, because directory_iterator gives no fixed order and two listings have to compare equal.
// It looks at the folder itself, not into subfolders.
std::set<std::string> Listing(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().string());
  return names;
}

// Runs every form on one file without write permission. The folder is listed after each run, so
// the trace names the command that added a file, while the content is compared once at the end.
TEST(ReadOnlyCommands, ReadAReadOnlySqliteFileWithoutWritingOrCreatingAnything) {
  auto set = ConsistentAccountSet(contracts::Engine::SQLite);
  // A finding, so that check has something to report.
  set->Open()->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
  const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string missing = (folder / "missing.db").string();
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
    std::string out;  // a part of standard output, or of standard error for a missing file
  };
  // The exit status tells the outcomes apart: check gives 1 because of the finding, show and
  // history give 0, and a missing file gives 2. In the CSV row the cleared start date is the empty
  // field between the two commas, "2010,3,,2010-03-31,".
  const std::vector<Case> cases = {
      {{"check", path, "--lang", "chs"}, 1, "账套 " + path},
      {{"check", path, "--json"}, 1, "\"consistent\": false"},
      {{"show", path, "--format", "text"}, 0, "2010"},
      {{"show", path, "--format", "csv"}, 0, "2010,3,,2010-03-31,"},
      {{"show", path, "--format", "json"}, 0, "\"year\": 2010"},
      {{"show", path, "--format", "ics"}, 0, "BEGIN:VEVENT"},
      {{"history", path, "--lang", "en"}, 0, "No save recorded."},
      {{"history", path, "--json"}, 0, "\"entries\": []"},
      {{"check", missing, "--lang", "en"}, 2, "Cannot check the account set"},
      {{"show", missing, "--lang", "en"}, 2, "Cannot read the account set"},
      {{"history", missing, "--lang", "en"}, 2, "Cannot read the save journal"},
  };
  // Both snapshots are taken after the UPDATE above, so they already hold the finding, and before
  // the first launcher run.
  const std::string before = ReadAll(path);
  const std::set<std::string> namesBefore = Listing(folder);
  // The default is to replace all permission bits, so this takes the write permission away and
  // does not just add reading.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const LauncherRun run = RunLauncher(c.args);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    EXPECT_THAT(c.exitStatus == 2 ? run.err : run.out, HasSubstr(c.out));
    // SQLite may put files such as a journal beside the database, and comparing the names catches
    // one that stays behind.
    EXPECT_EQ(Listing(folder), namesBefore);
  }
  // The loop has only EXPECTs, so a failed case does not keep the test from giving the write
  // permission back here.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A file another tool switched to WAL mode: reading it read-only would create
// its -wal and -shm files beside it (and fail where the folder cannot be
// written). With no -wal changes beside it, each command reads it and leaves
// the folder as it was; with changes in a -wal and no -shm to read them
// through, each refuses with what to do, still creating nothing.
TEST(ReadOnlyCommands, AWalModeFileIsReadWithoutCreatingItsWalOrShmFiles) {
  auto set = ConsistentAccountSet(contracts::Engine::SQLite);
  const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  {
    auto connection = set->Open();
    connection->Execute("PRAGMA journal_mode=WAL");
    connection->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 3");
  }
  ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
  const std::vector<std::vector<std::string>> commands = {
      {"check", path, "--lang", "en"},
      {"show", path, "--format", "csv"},
      {"history", path, "--lang", "en"},
  };
  const std::string before = ReadAll(path);
  const std::set<std::string> namesBefore = Listing(folder);
  for (const auto& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const LauncherRun run = RunLauncher(args);
    EXPECT_EQ(run.exitStatus, args[0] == "check" ? 1 : 0) << run.err;
    if (args[0] == "show") {
      EXPECT_THAT(run.out, HasSubstr("2010,3,,2010-03-31,"));
    }
    EXPECT_EQ(Listing(folder), namesBefore);
  }
  EXPECT_EQ(ReadAll(path), before);

  // Changes still in the -wal, as a tool that stopped without merging them
  // leaves them: copied aside while the writer holds them.
  TempFolder aside;
  const std::string copy = aside.File("wal.db");
  {
    auto connection = set->Open();
    connection->Execute("UPDATE t_PeriodDate SET FStartDate = NULL WHERE FYear = 2010 AND FPeriod = 4");
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    std::filesystem::copy_file(path, copy);
    std::filesystem::copy_file(path + "-wal", copy + "-wal");
  }
  const std::vector<std::string> asideBefore = aside.Names();
  for (const std::string command : {"check", "show", "history"}) {
    SCOPED_TRACE(command);
    const LauncherRun run = RunLauncher({command, copy, "--lang", "en"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("is a WAL-mode file, and " + copy + "-wal beside it holds changes"));
    EXPECT_EQ(aside.Names(), asideBefore);
  }
}

// Uses a text file and a folder, both with the .db ending, so that the name alone cannot be what
// makes the commands refuse them.
TEST(ReadOnlyCommands, AFileOrFolderThatIsNoAccountSetExitsTwoAndStaysAsItWas) {
  TempFile junk("not a database\n", ".db");
  // Named after the temporary file, so it lies beside it: abc.db gives abc-folder.db.
  const std::filesystem::path folder = std::filesystem::path(junk.Path()).parent_path() /
                                       (std::filesystem::path(junk.Path()).stem().string() + "-folder.db");
  std::filesystem::create_directory(folder);
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  const std::vector<Case> cases = {
      {{"check", junk.Path(), "--lang", "en"}, "Cannot check the account set: "},
      {{"check", junk.Path(), "--json", "--lang", "en"}, "Cannot check the account set: "},
      {{"show", junk.Path(), "--lang", "en", "--format", "ics"}, "Cannot read the account set: "},
      {{"check", folder.string(), "--lang", "en"}, "Cannot check the account set: "},
      {{"show", folder.string(), "--lang", "en"}, "Cannot read the account set: "},
      {{"history", junk.Path(), "--lang", "en"}, "Cannot read the save journal: "},
      {{"history", folder.string(), "--json", "--lang", "en"}, "Cannot read the save journal: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const LauncherRun run = RunLauncher(c.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr(c.err));
    // One line of the launcher's (a sanitizer build may add its note of the
    // leak suppressions used after it).
    EXPECT_EQ(run.err.rfind("ostrel: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("\nostrel: "), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadAll(junk.Path()), "not a database\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // Removes only an empty folder and throws on one that has content, so the emptiness is checked
  // first.
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace ostrel::testing
