// A savepoint inside a connection's open transaction: what runs while it
// lives can be undone alone, the transaction around it going on. Release()
// keeps the work; otherwise the destructor rolls back to the savepoint and
// releases it, so that a failure on the way out undoes exactly this part.
// Used wherever a part of a transaction must be whole or nothing by itself:
// a batch inside an open transaction, and a component's own transaction
// inside a save it joined.
#pragma once

#include <string>

#include "contracts/database.h"

namespace ostrel::contracts {

class Savepoint {
 public:
  // Sends SAVEPOINT name; `name` is this process's own identifier, never
  // outside input.
  Savepoint(Connection& connection, std::string name);
  // Unless released or abandoned: ROLLBACK TO and RELEASE, which the
  // statement hook does not see and whose failure is not reported (the way
  // out of a failure cannot report one). When the engine has already ended
  // the whole transaction (SQLite after an I/O error) there is nothing left
  // to undo, and the transaction's next statement fails.
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  // Keeps what ran since the savepoint (RELEASE SAVEPOINT); the savepoint
  // is then gone. Fails with kErrInvalidCall when it is gone already.
  void Release();
  // The transaction around the savepoint has ended, and with it the
  // savepoint: nothing more is sent (the connection may be gone too).
  void Abandon() noexcept { m_done = true; }

 private:
  Connection* m_connection;
  std::string m_name;
  bool m_done = false;
};

}  // namespace ostrel::contracts
