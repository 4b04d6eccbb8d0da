/*
 * Fills an empty registry through RegisterHostComponents and creates each component by its program
 * id, checking that the object offers the interface listed beside it. Comparing the number of rows
 * with the number of registered ids keeps the table complete.
 */
#include "host/host_components.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contracts/host_component_interfaces.h"
#include "platform/registry.h"

namespace ostrel::host {
namespace {

// Gives the typed creation a plain string-to-bool signature, so that rows with different
// interfaces fit into one table.
template <class I>
bool Implements(const std::string& progId) {
  return platform::CreateObject<I>(progId) != nullptr;
}

TEST(HostComponentsTest, EveryProgIdCreatesItsInterface) {
  platform::ScopedRegistryOverride registry;
  // Emptied before the registration, so that the count at the end covers only what
  // RegisterHostComponents added.
  platform::ComponentRegistry::Instance().Restore({});
  RegisterHostComponents();
  struct Case {
    const char* progId;
    std::function<bool(const std::string&)> implements;
  };
  const Case cases[] = {
      {contracts::kProgIdPeriodUpdater, Implements<contracts::IPeriodUpdater>},
      {contracts::kProgIdSystemProfile, Implements<contracts::ISystemProfile>},
      {contracts::kProgIdNotation, Implements<contracts::INotation>},
      {contracts::kProgIdGlDataCheck, Implements<contracts::IModifyPeriodCheck>},
      {contracts::kProgIdFaCardCheck, Implements<contracts::IModifyPeriodCheck>},
      {contracts::kProgIdArpAmountCheck, Implements<contracts::IArpAmountCheck>},
      {contracts::kProgIdLangInfo, Implements<contracts::ILangInfo>},
      {contracts::kProgIdResLoader, Implements<contracts::IResLoader>},
      {contracts::kProgIdMsgFormatter, Implements<contracts::IMsgFormatter>},
      {contracts::kProgIdFrmResLoader, Implements<contracts::IFrmResLoader>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    EXPECT_TRUE(c.implements(c.progId));
  }
  // Ten rows must meet ten registered ids. A newly registered component therefore fails here until
  // it gets a row of its own.
  EXPECT_EQ(platform::ComponentRegistry::Instance().Snapshot().size(), std::size(cases));
  // A new object per creation: the dialog creates a component for one use.
  EXPECT_NE(platform::ComponentRegistry::Instance().Create(contracts::kProgIdNotation),
            platform::ComponentRegistry::Instance().Create(contracts::kProgIdNotation));
}

}  // namespace
}  // namespace ostrel::host
