// An account set opened for reading only, for the commands that look at one
// without changing it (check, show). The engine refuses every write (see
// contracts::OpenConnectionReadOnly), nothing is created, and everything is
// read in one transaction, so that a save committing meanwhile is either
// wholly seen or not at all.
#pragma once

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/launcher_texts.h"
#include "contracts/database.h"

namespace ostrel::app {

class ReadOnlyAccountSet {
 public:
  // The connection string of `source` (PATH, --connect, else OSTREL_CONNECT);
  // LaunchError when none is given or it cannot be read.
  static std::string ConnectStringOf(const AccountSetSource& source, const std::string& command);

  // Opens and begins the read transaction; platform::Error when the engine
  // refuses (its descriptions never carry the password).
  explicit ReadOnlyAccountSet(const std::string& connectString);
  ~ReadOnlyAccountSet();  // ends the read transaction
  ReadOnlyAccountSet(const ReadOnlyAccountSet&) = delete;
  ReadOnlyAccountSet& operator=(const ReadOnlyAccountSet&) = delete;

  contracts::Connection& Connection() { return *m_connection; }

  // A SQLite file with the journal of an interrupted save beside it (a hot
  // journal) cannot be read read-only. When the person may write the file
  // and its folder, the opening lets SQLite roll the journal back first (a
  // read-write opening, which restores what the interrupted save overwrote
  // and writes nothing else) and then reads as always; this tells that it
  // did. Otherwise the opening fails with kErrHotJournal and what to do.
  bool RolledBackInterruptedSave() const { return m_rolledBack; }

  // What a report may name: the SQLite file, or the PostgreSQL database and
  // its server; never the user or the password.
  const std::string& ShownName() const { return m_shownName; }
  // The same, made absolute where it is a file, so that it names the account
  // set wherever the command runs (identifiers derived from it stay stable).
  const std::string& Identity() const { return m_identity; }

  // Whether the work table PeriodDate exists, and its row count. The last
  // thing to read: on PostgreSQL the probe of a missing table ends what the
  // transaction can still read.
  struct WorkTable {
    bool exists = false;
    int64_t rows = 0;
  };
  WorkTable ProbeWorkTable();

  // Fails with platform::kErrTableMissing when the file or database holds no
  // account set (no period table, no profile): an empty file, another
  // program's database, an empty PostgreSQL database.
  void RequireAccountSetTables();

 private:
  std::unique_ptr<contracts::Connection> m_connection;
  std::string m_shownName;
  std::string m_identity;
  bool m_rolledBack = false;
};

// The notice that the opening rolled an interrupted save's journal back.
std::string RolledBackNotice(const ReadOnlyAccountSet& accountSet, const LauncherTexts& texts);

}  // namespace ostrel::app
