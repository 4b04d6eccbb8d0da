/*
 * Turns the answers of the commit's components into decisions, using nothing but the value passed
 * in. A maintainer must keep the order: RefusalOf does not look at the flag, so its result means a
 * refusal only after CheckRefuses has answered true.
 */
#include "periods/check_answers.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/error.h"

namespace ostrel::periods {

bool CheckRefuses(const platform::Variant& flag) {
  return !flag.IsNull() && !flag.ToBool();
}

CheckRefusal RefusalOf(const platform::Variant& message) {
  std::string text = message.IsNull() ? std::string() : message.ToText();
  if (text.empty()) return CheckRefusal{true, {}};
  return CheckRefusal{false, std::move(text)};
}

std::optional<OverlapSide> OverlapOf(int32_t errorNumber) {
  if (errorNumber == platform::kErrUpdaterOverlapsPrevious) return OverlapSide::Previous;
  if (errorNumber == platform::kErrUpdaterOverlapsNext) return OverlapSide::Next;
  return std::nullopt;
}

std::optional<OverlapParts> ReadOverlapDescription(const std::string& description) {
  const std::size_t first = description.find(' ');
  const std::size_t second = first == std::string::npos ? first : description.find(' ', first + 1);
  // Exactly two spaces are accepted: "2010-01-01 2009 2009-12-31" has them at 10 and 15 and gives
  // three parts.
  if (second == std::string::npos || description.find(' ', second + 1) != std::string::npos) return std::nullopt;
  return OverlapParts{description.substr(0, first), description.substr(first + 1, second - first - 1),
                      description.substr(second + 1)};
}

}  // namespace ostrel::periods
