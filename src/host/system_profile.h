// "OrumBase.SystemProfile": the host's profile writer in its least real form.
// Entries live in the table t_SystemProfile of the account set that the
// login-context string's "ConnectString" names; values are stored in their text
// form.
#pragma once

#include <string>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

class SystemProfile : public contracts::ISystemProfile {
 public:
  // Inserts the entry (FReadonly 0) or replaces the value of an existing one
  // (every row of that category and key); answers True. `flag` is accepted and has no meaning
  // here. A Null value fails (it has no text form) and nothing is written.
  platform::Variant Setprofile(std::string& context, const std::string& category, const std::string& key,
                               const platform::Variant& value, bool flag) override;
  std::string GetProfile(const std::string& context, const std::string& category, const std::string& key) override;
};

}  // namespace ostrel::host
