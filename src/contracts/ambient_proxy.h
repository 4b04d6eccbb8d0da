// What OpenConnection answers inside a save: the save's connection, with the
// component's transactions turned into savepoints of the save's transaction,
// so that a component's own failure undoes its part alone and the save
// decides about the rest. Dropping the proxy leaves the real connection open.
#pragma once

#include <cstdint>
#include <memory>

#include "contracts/database.h"

namespace ostrel::contracts {

// The save as its proxies see it. Proxies are only handed out on the saving
// thread, which alone reads and changes it.
struct AmbientSave {
  Connection* connection = nullptr;
  bool alive = true;  // false once the save has ended: the proxies then refuse every statement
  int64_t nextSavepoint = 0;
};

std::unique_ptr<Connection> MakeAmbientProxy(std::shared_ptr<AmbientSave> save);

}  // namespace ostrel::contracts
