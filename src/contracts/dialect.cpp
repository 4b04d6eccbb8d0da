#include "contracts/dialect.h"

#include "contracts/engine_registry.h"

namespace ostrel::contracts {

const Dialect& DialectFor(Engine engine) {
  return *RegisteredEngine(engine).dialect;
}

bool Dialect::TableExists(Connection& connection, std::string_view lowerName) const {
  return !connection.Query(TableExistsQuery(), {std::string(lowerName)}, 1)->Eof();
}

bool Dialect::ColumnExists(Connection& connection, std::string_view lowerTable, std::string_view lowerColumn) const {
  return !connection.Query(ColumnExistsQuery(), {std::string(lowerTable), std::string(lowerColumn)}, 1)->Eof();
}

}  // namespace ostrel::contracts
