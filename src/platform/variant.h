// A value passed to or answered by a host component: what the legacy runtime
// called a Variant. Empty and Null are distinct; numbers keep their width.
#pragma once

#include <cstdint>
#include <optional>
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

// A date as a record answers it: a date value as it is, else the value's text
// read as a date (TextToDate: a number by its digits, so eight digits name
// their day). Null fails with kErrTypeMismatch, a text that is no date as
// TextToDate fails.
Date DateOfValue(const Variant& value);
// The same, absent where the value is Empty or Null or its text is no date.
std::optional<Date> TryDateOfValue(const Variant& value);

}  // namespace ostrel::platform
