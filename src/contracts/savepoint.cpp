#include "contracts/savepoint.h"

#include <utility>

#include "contracts/statement_hook.h"
#include "platform/error.h"

namespace ostrel::contracts {

Savepoint::Savepoint(Connection& connection, std::string name) : m_connection(&connection), m_name(std::move(name)) {
  m_connection->Execute("SAVEPOINT " + m_name);
}

Savepoint::~Savepoint() {
  if (m_done) return;
  UnhookedStatements unhooked;
  // A first failure may be one of the connection's deferred statements, which
  // go before the next statement; the savepoint is then still there to roll
  // back to.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      m_connection->Execute("ROLLBACK TO SAVEPOINT " + m_name);
      m_connection->Execute("RELEASE SAVEPOINT " + m_name);
      return;
    } catch (...) {
    }
  }
}

void Savepoint::Release() {
  if (m_done) throw platform::Error(platform::kErrInvalidCall, "the savepoint is gone", "ostrel.Savepoint");
  m_connection->Execute("RELEASE SAVEPOINT " + m_name);
  m_done = true;
}

}  // namespace ostrel::contracts
