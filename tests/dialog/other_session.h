// Another session of the same account set, busy with its own work for as long
// as the object lives: what a person's save meets when a colleague saves at
// the same moment or a long transaction holds the rows it would write.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "contracts/database.h"
#include "support/account_sets.h"

namespace ostrel::testing {

class OtherSession {
 public:
  enum class Kind {
    // Another save under way: its transaction holds the save's lock (SQLite's
    // write lock, PostgreSQL's advisory lock), on a thread of its own as a
    // second dialog would.
    Saving,
    // A transaction that has updated every period row and every ledger entry
    // and not yet ended (PostgreSQL: row locks that a save's writes wait for;
    // readers are not held up).
    HoldingRows,
  };

  // Returns once the lock is held; a session that cannot take it fails.
  OtherSession(const TestAccountSet& set, Kind kind);
  // Ends the other session's transaction without committing anything.
  ~OtherSession();
  OtherSession(const OtherSession&) = delete;
  OtherSession& operator=(const OtherSession&) = delete;

 private:
  std::unique_ptr<contracts::Connection> m_rows;  // HoldingRows
  std::promise<void> m_release;                   // Saving
  std::thread m_saver;
};

}  // namespace ostrel::testing
