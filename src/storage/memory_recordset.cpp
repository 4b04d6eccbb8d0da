#include "storage/memory_recordset.h"

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::storage {

namespace {
constexpr const char* kSource = "ostrel.Recordset";
}

MemoryRecordset::MemoryRecordset(std::vector<std::string> names, std::vector<Row> rows)
    : m_names(std::move(names)), m_rows(std::move(rows)) {}

bool MemoryRecordset::Eof() const {
  return m_position >= m_rows.size();
}

void MemoryRecordset::MoveNext() {
  if (Eof()) throw platform::Error(platform::kErrInvalidCall, "no current record", kSource);
  ++m_position;
}

int32_t MemoryRecordset::RecordCount() const {
  return static_cast<int32_t>(m_rows.size());
}

int MemoryRecordset::FieldCount() const {
  return static_cast<int>(m_names.size());
}

std::string MemoryRecordset::FieldName(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw platform::Error(platform::kErrItemNotFound, "no field at position " + std::to_string(index), kSource);
  }
  return m_names[static_cast<std::size_t>(index)];
}

const MemoryRecordset::Row& MemoryRecordset::Current() const {
  if (Eof()) throw platform::Error(platform::kErrInvalidCall, "no current record", kSource);
  return m_rows[m_position];
}

const platform::Variant& MemoryRecordset::Field(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw platform::Error(platform::kErrItemNotFound, "no field at position " + std::to_string(index), kSource);
  }
  return Current()[static_cast<std::size_t>(index)];
}

const platform::Variant& MemoryRecordset::Field(std::string_view name) const {
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (platform::EqualsNoCase(m_names[i], name)) return Current()[i];
  }
  throw platform::Error(platform::kErrItemNotFound, "no field named " + std::string(name), kSource);
}

}  // namespace ostrel::storage
