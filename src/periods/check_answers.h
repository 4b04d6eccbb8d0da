// What the components asked during a commit answer, read as decisions: the
// module checks of a closed ledger (allow or refuse, and with which text) and
// the period updater's refusal of a year that would overlap a neighbour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/variant.h"

namespace ostrel::periods {

// The three module checks of a closed ledger, asked in this order: the label
// a refusal without text of its own names, and the key of the result's flag
// (the third answers its flag directly, and has none).
struct ModuleCheck {
  const char* label;
  const char* flagKey;
};
inline constexpr ModuleCheck kGlDataCheck{"（OrumGLDataCheck.clsDataCheck）", "success"};
inline constexpr ModuleCheck kFaCardCheck{"（OrumFACard.CardInfo）", "Success"};
inline constexpr ModuleCheck kArpAmountCheck{"（orumArpAmountCheck.clsCheck）", nullptr};

// A check's refusal: its own text, or, when it gave none, the module is to be
// named, so that a refusal never reads as success.
struct CheckRefusal {
  bool namesModule = false;
  std::string text;  // the check's own text when !namesModule
  friend bool operator==(const CheckRefusal&, const CheckRefusal&) = default;
};

// A check's flag: True and Null allow; False, and whatever the legacy
// comparison with False takes for it (0, Empty), refuses. A flag that is no
// Boolean fails.
bool CheckRefuses(const platform::Variant& flag);

// The refusal a refusing check's message makes; a Null or empty message
// names the module.
CheckRefusal RefusalOf(const platform::Variant& message);

// Which neighbour the period updater's error number says the year would
// overlap; none for any other error.
enum class OverlapSide { Previous, Next };
std::optional<OverlapSide> OverlapOf(int32_t errorNumber);

// An overlap refusal's description: the year's own boundary date, the other
// year and its boundary date, separated by single spaces. A description of
// another form (fewer or more parts) has none, and is shown as it is.
struct OverlapParts {
  std::string ownDate;
  std::string otherYear;
  std::string otherDate;
  friend bool operator==(const OverlapParts&, const OverlapParts&) = default;
};
std::optional<OverlapParts> ReadOverlapDescription(const std::string& description);

}  // namespace ostrel::periods
