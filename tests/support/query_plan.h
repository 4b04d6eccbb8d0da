// The plan an engine chooses for a query, as one lower-case text, to show
// that a read is answered from an index. PostgreSQL is told to avoid a pass
// over a table wherever it has another way, so that on a small table the
// plan shows whether an index can answer the query at all.
#pragma once

#include <cctype>
#include <string>

#include "contracts/database.h"

namespace ostrel::testing {

inline std::string QueryPlan(contracts::Connection& connection, const std::string& sql) {
  const bool sqlite = connection.GetEngine() == contracts::Engine::SQLite;
  contracts::Transaction transaction(connection);
  if (!sqlite) connection.Execute("SET LOCAL enable_seqscan = off");
  auto rows = connection.Query((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql);
  std::string plan;
  for (; !rows->Eof(); rows->MoveNext()) plan += rows->Field(rows->FieldCount() - 1).ToText() + "\n";
  for (char& c : plan) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plan;
}

}  // namespace ostrel::testing
