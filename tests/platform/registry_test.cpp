/*
 * Checks how ProgIDs are matched, how creation failures are reported and how temporary table
 * changes are undone. Tests change the process-wide ComponentRegistry through a
 * ScopedRegistryOverride, whose end of scope brings the earlier table back, so no test sees
 * another's entries. Objects are made either by the registry's Create, which yields a plain
 * ComponentPtr, or by CreateObject, which also demands an interface.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::platform {
namespace {

// Component is a virtual base, so a class implementing several interfaces still holds one
// Component. C++ forbids static_cast down from a virtual base, so getting back to Greeter takes a
// dynamic cast.
class Greeter : public virtual Component {
 public:
  virtual std::string Greet() const = 0;
};

class EnglishGreeter : public Greeter {
 public:
  std::string Greet() const override { return "hello"; }
};

class Other : public virtual Component {};

// Returns a copy of the caught error, so callers can check number and text outside the catch
// block. If creation succeeds, it records a failure and returns number 0, letting the test run on.
Error CreationError(const std::string& progId) {
  try {
    ComponentRegistry::Instance().Create(progId);
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << progId << " was created";
  return Error(0, "");
}

TEST(Registry, CreatesANewObjectForEveryCallRegardlessOfCase) {
  ScopedRegistryOverride registry;
  registry.Register("Test.Greeter", [] { return std::make_shared<EnglishGreeter>(); });
  auto first = CreateObject<Greeter>("test.greeter");
  auto second = CreateObject<Greeter>("TEST.GREETER");
  EXPECT_EQ(first->Greet(), "hello");
  EXPECT_NE(first, second);
  EXPECT_TRUE(ComponentRegistry::Instance().IsRegistered("Test.GREETER"));
}

TEST(Registry, CreationFailuresNameTheProgId) {
  ScopedRegistryOverride registry;
  // The return type is spelled out because a lambda that only throws would deduce void. The
  // factory's kErrDatabase gives way to kErrCannotCreate, while its text survives in the
  // description.
  registry.Register("Test.Throws", []() -> ComponentPtr { throw Error(kErrDatabase, "数据库打不开"); });
  registry.Register("Test.Nothing", [] { return ComponentPtr(); });
  registry.Register("Test.Other", [] { return std::make_shared<Other>(); });

  Error unknown = CreationError("No.Such");
  EXPECT_EQ(unknown.Number(), kErrCannotCreate);
  EXPECT_EQ(unknown.Description(), "无法创建组件 \"No.Such\"");

  Error throws = CreationError("Test.Throws");
  EXPECT_EQ(throws.Number(), kErrCannotCreate);
  EXPECT_NE(throws.Description().find("\"Test.Throws\""), std::string::npos) << throws.Description();
  EXPECT_NE(throws.Description().find("数据库打不开"), std::string::npos) << throws.Description();

  Error nothing = CreationError("Test.Nothing");
  EXPECT_EQ(nothing.Number(), kErrCannotCreate);
  EXPECT_NE(nothing.Description().find("\"Test.Nothing\""), std::string::npos) << nothing.Description();

  // The factory itself works here; what fails is the request for Greeter, hence a different number
  // than for a failed creation.
  try {
    CreateObject<Greeter>("Test.Other");
    FAIL() << "wrong interface accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), kErrNoSuchMember);
    EXPECT_NE(error.Description().find("Test.Other"), std::string::npos);
  }
}

TEST(Registry, OverrideRestoresTheWholeTable) {
  auto& instance = ComponentRegistry::Instance();
  {
    ScopedRegistryOverride outer;
    outer.Register("Test.Kept", [] { return std::make_shared<EnglishGreeter>(); });
    outer.Register("Test.Replaced", [] { return std::make_shared<EnglishGreeter>(); });
    {
      ScopedRegistryOverride inner;
      // Replaces the outer entry, so creating it now gives an Other, which casts to a null
      // Greeter.
      inner.Register("test.replaced", [] { return std::make_shared<Other>(); });  // same ProgID, other case
      inner.Unregister("Test.Kept");
      inner.Register("Test.Added", [] { return std::make_shared<Other>(); });
      EXPECT_FALSE(instance.IsRegistered("Test.Kept"));
      EXPECT_EQ(std::dynamic_pointer_cast<Greeter>(instance.Create("Test.Replaced")), nullptr);
    }
    EXPECT_TRUE(instance.IsRegistered("Test.Kept"));
    EXPECT_FALSE(instance.IsRegistered("Test.Added"));
    EXPECT_NE(std::dynamic_pointer_cast<Greeter>(instance.Create("Test.Replaced")), nullptr);
  }
  EXPECT_FALSE(instance.IsRegistered("Test.Kept"));
  EXPECT_FALSE(instance.IsRegistered("Test.Replaced"));
}

TEST(Registry, FactoriesMayCreateOtherComponents) {
  ScopedRegistryOverride registry;
  registry.Register("Test.Inner", [] { return std::make_shared<EnglishGreeter>(); });
  // The factory re-enters the registry while a Create is running. Holding a non-recursive lock
  // around factory calls would hang here.
  registry.Register("Test.Outer", [] { return ComponentRegistry::Instance().Create("Test.Inner"); });
  EXPECT_EQ(CreateObject<Greeter>("Test.Outer")->Greet(), "hello");
}

TEST(Registry, IsSafeAcrossThreads) {
  ScopedRegistryOverride registry;
  std::atomic<int> created{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &created] {
      auto& instance = ComponentRegistry::Instance();
      // Each thread has its own ProgID, so the threads share the table but never remove each
      // other's entry between Register and Create.
      const std::string progId = "Test.Thread" + std::to_string(t);
      for (int i = 0; i < 200; ++i) {
        instance.Register(progId, [] { return std::make_shared<EnglishGreeter>(); });
        if (instance.Create(progId)) ++created;
        instance.Unregister(progId);
      }
      // The loop ends unregistered; this last registration leaves one entry per thread for the
      // check after the join.
      instance.Register(progId, [] { return std::make_shared<EnglishGreeter>(); });
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(created.load(), 8 * 200);
  for (int t = 0; t < 8; ++t)
    EXPECT_TRUE(ComponentRegistry::Instance().IsRegistered("Test.Thread" + std::to_string(t)));
}

}  // namespace
}  // namespace ostrel::platform
