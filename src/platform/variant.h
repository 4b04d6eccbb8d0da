// A value passed to or answered by a host component: what the legacy runtime
// called a Variant. Empty and Null are distinct; numbers keep their width.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/date.h"

namespace ostrel::platform {

struct EmptyValue {
  friend bool operator==(EmptyValue, EmptyValue) { return true; }
};
struct NullValue {
  friend bool operator==(NullValue, NullValue) { return true; }
};

class Variant {
 public:
  using Data = std::variant<EmptyValue, NullValue, bool, int16_t, int32_t, double, std::string, Date>;

  Variant() = default;
  Variant(NullValue v) : m_data(v) {}
  Variant(bool v) : m_data(v) {}
  Variant(int16_t v) : m_data(v) {}
  Variant(int32_t v) : m_data(v) {}
  Variant(double v) : m_data(v) {}
  Variant(std::string v) : m_data(std::move(v)) {}
  Variant(const char* v) : m_data(std::string(v)) {}
  Variant(Date v) : m_data(v) {}

  static Variant Null() { return Variant(NullValue{}); }

  bool IsEmpty() const { return std::holds_alternative<EmptyValue>(m_data); }
  bool IsNull() const { return std::holds_alternative<NullValue>(m_data); }
  bool IsNumber() const;
  const Data& Value() const { return m_data; }

  // Text form: numbers shortest (2009, not 2009.0), dates in the short date
  // format, Booleans "True"/"False", Empty "", Null fails (kErrTypeMismatch,
  // as the legacy runtime's "invalid use of Null").
  std::string ToText() const;
  // Boolean: numbers are True when not 0, texts "True"/"False" (any case) or a
  // number; Empty is False; Null and other texts fail with kErrTypeMismatch.
  bool ToBool() const;
  double ToDouble() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  Data m_data;
};

}  // namespace ostrel::platform
