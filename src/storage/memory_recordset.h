// The Recordset both engines answer: every row read into memory when the query
// runs, so the record count is exact and the engine's statement or result is
// released at once.
#pragma once

#include <string>
#include <vector>

#include "contracts/database.h"

namespace ostrel::storage {

class MemoryRecordset final : public contracts::Recordset {
 public:
  using Row = std::vector<platform::Variant>;

  MemoryRecordset(std::vector<std::string> names, std::vector<Row> rows);

  bool Eof() const override;
  void MoveNext() override;
  int32_t RecordCount() const override;
  int FieldCount() const override;
  std::string FieldName(int index) const override;
  const platform::Variant& Field(int index) const override;
  const platform::Variant& Field(std::string_view name) const override;

 private:
  const Row& Current() const;

  std::vector<std::string> m_names;
  std::vector<Row> m_rows;
  std::size_t m_position = 0;
};

}  // namespace ostrel::storage
