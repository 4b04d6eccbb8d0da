// Conversions between platform::Variant and the values the engines exchange,
// shared so that both engines read and bind alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/variant.h"

namespace ostrel::storage {

// The text form in which a parameter reaches an engine: Null and Empty give no
// text (SQL NULL); Booleans "1"/"0", which both integer and Boolean columns
// accept; numbers in their shortest exact form; dates "YYYY-MM-DD HH:MM:SS".
// A text holding a NUL character fails with kErrInvalidCall: no engine keeps
// it intact.
std::optional<std::string> ParameterText(const platform::Variant& value);

// A whole number read from an engine: int32 when it fits, else double.
platform::Variant WholeNumber(int64_t value);

}  // namespace ostrel::storage
