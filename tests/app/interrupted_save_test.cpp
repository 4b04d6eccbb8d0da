// check, show and history on a SQLite file that a save cut short left with
// its journal beside it (a hot journal): the commands roll the journal back
// where the person may write the file, say so, and read the account set as
// it was before that save; they never call it unusable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "account_set_commands.h"
#include "contracts/connection_string.h"
#include "support/child_process.h"
#include "support/temp_files.h"

namespace ostrel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The file and its journal as a crash inside a save leaves them: the save has
// written part of its pages into the file (a small cache spills them), and
// the journal holds what they were. Copied while the save's transaction is
// open, then the transaction is rolled back on the original.
struct CrashedSave {
  std::string file;
  std::string journal;
};

CrashedSave CrashInsideASave(const std::string& path, const std::string& copyTo) {
  auto connection = contracts::OpenConnection("Provider=SQLite;Data Source=" + path);
  connection->Execute("PRAGMA cache_size = 2");
  connection->Execute("BEGIN IMMEDIATE");
  connection->Execute("DELETE FROM t_PeriodDate");
  connection->Execute("CREATE TABLE filler (x TEXT)");
  for (int i = 0; i < 200; ++i) connection->Execute("INSERT INTO filler VALUES (?)", {std::string(2000, 'x')});
  std::filesystem::copy_file(path, copyTo);
  std::filesystem::copy_file(path + "-journal", copyTo + "-journal");
  connection->Execute("ROLLBACK");
  return {ReadAll(copyTo), ReadAll(copyTo + "-journal")};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void Restore(const CrashedSave& crashed, const std::string& path) {
  WriteFile(path, crashed.file);
  WriteFile(path + "-journal", crashed.journal);
}

TEST(InterruptedSave, ReadOnlyCommandsRollTheHotJournalBackAndReadTheSavedState) {
  auto set = ConsistentAccountSet(contracts::Engine::SQLite);
  const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  const std::vector<std::string> startsBefore = set->StoredStarts(2010);
  ASSERT_FALSE(startsBefore.empty());
  const std::string original = ReadAll(path);
  const CrashedSave crashed = CrashInsideASave(path, path + ".crashed");
  // The crash left the file changed: only the journal holds the saved state.
  ASSERT_NE(crashed.file, original);
  ASSERT_FALSE(crashed.journal.empty());

  struct Case {
    std::vector<std::string> args;
    std::string out;     // a part of standard output
    std::string notice;  // a part of standard error, or of standard output for check
  };
  const std::string rolledBack = "it was rolled back first";
  const std::vector<Case> cases = {
      {{"check", path, "--lang", "en"}, "The account set is consistent.", rolledBack},
      {{"check", path, "--json", "--lang", "en"}, "\"interruptedSaveRolledBack\"", rolledBack},
      {{"check", path, "--lang", "chs"}, "账套一致。", "已先把它回滚"},
      {{"show", path, "--format", "csv", "--lang", "en"}, "2010,3,2010-03-01", rolledBack},
      {{"show", path, "--format", "json", "--lang", "en"}, "\"year\": 2010", rolledBack},
      {{"history", path, "--lang", "en"}, "No save recorded.", rolledBack},
      {{"history", path, "--json", "--lang", "en"}, "\"read\": true", rolledBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Restore(crashed, path);
    const LauncherRun run = RunLauncher(c.args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out));
    EXPECT_THAT(c.args.front() == "check" ? run.out : run.err, HasSubstr(c.notice));
    EXPECT_THAT(run.err + run.out, Not(HasSubstr("not a usable")));
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_EQ(set->StoredStarts(2010), startsBefore);
  }
  // Without a journal to roll back, nothing is written and nothing is told.
  const std::string rolled = ReadAll(path);
  const LauncherRun again = RunLauncher({"check", path, "--lang", "en"});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_THAT(again.out, Not(HasSubstr(rolledBack)));
  EXPECT_EQ(ReadAll(path), rolled);
}

// Only someone who may write the file and its folder can roll the journal
// back; the others are told that the data are intact and what to do, and the
// file and its journal stay as they are. Under root, which may write every
// file, the commands run as the user nobody.
TEST(InterruptedSave, APersonWhoMayNotWriteTheFileIsToldItIsIntactAndWhatToDo) {
  std::vector<std::string> asReader;
  if (::geteuid() == 0) {
    if (!std::filesystem::exists("/usr/sbin/runuser")) GTEST_SKIP() << "no runuser to run as an ordinary user";
    asReader = {"/usr/sbin/runuser", "-u", "nobody", "--"};
  }
  auto set = ConsistentAccountSet(contracts::Engine::SQLite);
  const std::string path = contracts::ParseConnectionString(set->ConnectString()).dataSource;
  const CrashedSave crashed = CrashInsideASave(path, path + ".crashed");
  Restore(crashed, path);
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(folder, readOnly);
  for (const std::string& file : {path, path + "-journal"}) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  for (const char* command : {"check", "show", "history"}) {
    SCOPED_TRACE(command);
    TempFile err("", ".err");
    std::vector<std::string> argv = asReader;
    argv.insert(argv.end(), {OSTREL_LAUNCHER, command, path, "--lang", "en"});
    ChildOptions options;
    options.stderrFile = err.Path();
    options.stdinFromNull = true;
    ChildProcess child(argv, options);
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_THAT(err.Text(), HasSubstr("The saved data are intact"));
    EXPECT_THAT(err.Text(), HasSubstr("have a user who may write them run ostrel check once"));
    EXPECT_THAT(err.Text(), Not(HasSubstr("not a usable")));
  }
  fs::permissions(folder, fs::perms::owner_all);
  for (const std::string& file : {path, path + "-journal"}) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(ReadAll(path), crashed.file);
  EXPECT_EQ(ReadAll(path + "-journal"), crashed.journal);
}

}  // namespace
}  // namespace ostrel::testing
