/*
 * Fills the process-wide component registry with factories for the host's default components, so
 * that each ProgID leads to code that makes its object on demand. The language components have
 * their own registration function, which is called last.
 */
#include "host/host_components.h"

#include <memory>

#include "contracts/host_component_interfaces.h"
#include "host/language_components.h"
#include "host/module_checks.h"
#include "host/notation.h"
#include "host/period_updater.h"
#include "host/system_profile.h"
#include "platform/registry.h"

namespace ostrel::host {

namespace {

// The lambda holds no object: each call makes a separate instance, so state such as the text a
// Notation keeps is not shared between two of them.
template <class T>
platform::ComponentFactory FactoryOf() {
  return [] { return std::make_shared<T>(); };
}

}  // namespace

void RegisterHostComponents() {
  auto& registry = platform::ComponentRegistry::Instance();
  registry.Register(contracts::kProgIdPeriodUpdater, FactoryOf<PeriodUpdater>());
  registry.Register(contracts::kProgIdSystemProfile, FactoryOf<SystemProfile>());
  registry.Register(contracts::kProgIdNotation, FactoryOf<Notation>());
  registry.Register(contracts::kProgIdGlDataCheck, FactoryOf<GlDataCheck>());
  registry.Register(contracts::kProgIdFaCardCheck, FactoryOf<FaCardCheck>());
  registry.Register(contracts::kProgIdArpAmountCheck, FactoryOf<ArpAmountCheck>());
  RegisterLanguageComponents();
}

}  // namespace ostrel::host
