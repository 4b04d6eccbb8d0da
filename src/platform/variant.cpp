#include "platform/variant.h"

#include <type_traits>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::platform {

namespace {

// Being noreturn lets the Null branches below end without a value, although their lambdas must
// return one.
[[noreturn]] void ThrowInvalidUseOfNull() {
  throw Error(kErrTypeMismatch, "无效使用 Null");
}

}  // namespace

bool Variant::IsNumber() const {
  return std::holds_alternative<int16_t>(m_data) || std::holds_alternative<int32_t>(m_data) ||
         std::holds_alternative<double>(m_data);
}

std::string Variant::ToText() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, EmptyValue>) {
          return {};
        } else if constexpr (std::is_same_v<T, NullValue>) {
          ThrowInvalidUseOfNull();
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, Date>) {
          return DateToText(v);
        } else {
          // Widening int16_t or int32_t to double is exact, so an integer 2009 and a double 2009.0
          // give the same text.
          return NumberToText(static_cast<double>(v));
        }
      },
      m_data);
}

bool Variant::ToBool() const {
  return std::visit(
      [](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, EmptyValue>) {
          return false;
        } else if constexpr (std::is_same_v<T, NullValue>) {
          ThrowInvalidUseOfNull();
        } else if constexpr (std::is_same_v<T, bool>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          std::string trimmed = Trim(v);
          if (EqualsNoCase(trimmed, "True")) return true;
          if (EqualsNoCase(trimmed, "False")) return false;
          return platform::ToDouble(v) != 0.0;  // kErrTypeMismatch for any other text
        } else if constexpr (std::is_same_v<T, Date>) {
          return v.Serial() != 0.0;
        } else {
          return v != 0;
        }
      },
      m_data);
}

double Variant::ToDouble() const {
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, EmptyValue>) {
          return 0.0;
        } else if constexpr (std::is_same_v<T, NullValue>) {
          ThrowInvalidUseOfNull();
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? -1.0 : 0.0;  // the legacy True is -1
        } else if constexpr (std::is_same_v<T, std::string>) {
          return platform::ToDouble(v);
        } else if constexpr (std::is_same_v<T, Date>) {
          return v.Serial();
        } else {
          return static_cast<double>(v);
        }
      },
      m_data);
}

Date DateOfValue(const Variant& value) {
  if (const auto* date = std::get_if<Date>(&value.Value())) return *date;
  return TextToDate(value.ToText());
}

std::optional<Date> TryDateOfValue(const Variant& value) {
  if (const auto* date = std::get_if<Date>(&value.Value())) return *date;
  if (value.IsNull() || value.IsEmpty()) return std::nullopt;
  return TryTextToDate(value.ToText());
}

}  // namespace ostrel::platform
