// The process-wide component registry: what the system's class registry is to
// the legacy platform. A ProgID (compared without regard to case) maps to a
// factory; every creation makes a new object. Callers reach a component
// through its C++ interface (contracts/host_component_interfaces.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::platform {

// Base of every component object; interfaces derive from it virtually.
class Component {
 public:
  virtual ~Component() = default;
};
using ComponentPtr = std::shared_ptr<Component>;
using ComponentFactory = std::function<ComponentPtr()>;

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  void Register(const std::string& progId, ComponentFactory factory);
  void Unregister(const std::string& progId);
  bool IsRegistered(const std::string& progId) const;

  // Fails with kErrCannotCreate and a description naming the ProgID when the
  // ProgID is unknown or its factory fails or answers no object.
  ComponentPtr Create(const std::string& progId) const;

  using Table = std::map<std::string, ComponentFactory, NoCaseLess>;
  Table Snapshot() const;
  void Restore(Table table);

 private:
  mutable std::mutex m_mutex;
  Table m_table;
};

// Creates the component and asks it for interface I; a component that does not
// implement I fails with kErrNoSuchMember naming the ProgID.
template <class I>
std::shared_ptr<I> CreateObject(const std::string& progId) {
  ComponentPtr object = ComponentRegistry::Instance().Create(progId);
  auto typed = std::dynamic_pointer_cast<I>(object);
  if (!typed) {
    throw Error(kErrNoSuchMember, ErrorText("组件 %1 不支持所需的接口", {progId}), progId);
  }
  return typed;
}

// Test helper: replaces or adds registrations and restores the whole registry
// as it was when the override goes out of scope.
class ScopedRegistryOverride {
 public:
  ScopedRegistryOverride();
  ~ScopedRegistryOverride();
  ScopedRegistryOverride(const ScopedRegistryOverride&) = delete;
  ScopedRegistryOverride& operator=(const ScopedRegistryOverride&) = delete;

  void Register(const std::string& progId, ComponentFactory factory);
  void Unregister(const std::string& progId);

 private:
  ComponentRegistry::Table m_saved;
};

}  // namespace ostrel::platform
