/*
 * Holds the one cache object of the module, built on first use and replaced whole on reset.
 */
#include "localisation/module_state.h"

#include "localisation/mdl_language.h"

namespace ostrel::localisation {

detail::ModuleState& detail::State() noexcept {
  static ModuleState state;
  return state;
}

void ResetForTests() noexcept {
  detail::State() = detail::ModuleState{};
}

}  // namespace ostrel::localisation
