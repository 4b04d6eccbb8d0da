// The number of the platform::Error a call raises, for tables of failing cases.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace ostrel::testing {

// 0 when the call raises nothing; the description goes to `description` when
// one is asked for.
template <class F>
int32_t ErrorNumberOf(F&& call, std::string* description = nullptr) {
  try {
    call();
  } catch (const platform::Error& e) {
    if (description != nullptr) *description = e.Description();
    return e.Number();
  }
  return 0;
}

}  // namespace ostrel::testing
