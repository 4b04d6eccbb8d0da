#include "storage/engine_values.h"

#include <charconv>
#include <limits>

#include "platform/error.h"

namespace ostrel::storage {

std::optional<std::string> ParameterText(const platform::Variant& value) {
  const auto& data = value.Value();
  if (value.IsNull() || value.IsEmpty()) return std::nullopt;
  if (const auto* b = std::get_if<bool>(&data)) return std::string(*b ? "1" : "0");
  if (const auto* i16 = std::get_if<int16_t>(&data)) return std::to_string(*i16);
  if (const auto* i32 = std::get_if<int32_t>(&data)) return std::to_string(*i32);
  if (const auto* number = std::get_if<double>(&data)) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return std::string(buffer, result.ptr);
  }
  if (const auto* date = std::get_if<platform::Date>(&data)) return platform::DateToDbText(*date);
  const auto& text = std::get<std::string>(data);
  if (text.find('\0') != std::string::npos) {
    throw platform::Error(platform::kErrInvalidCall, "a text parameter holds a NUL character", "ostrel.Database");
  }
  return text;
}

platform::Variant WholeNumber(int64_t value) {
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
    return static_cast<int32_t>(value);
  }
  return static_cast<double>(value);
}

}  // namespace ostrel::storage
