/*
 * Maps ProgIDs to factories in one process-wide table guarded by a mutex. Create copies the
 * factory out under the lock, runs it outside and reports a missing or failed one as
 * kErrCannotCreate. ScopedRegistryOverride saves the table on construction and puts it back on
 * destruction.
 */
#include "platform/registry.h"

#include <utility>

namespace ostrel::platform {

namespace {

Error CannotCreate(const std::string& progId, const std::string& reason = {}) {
  if (reason.empty()) return Error(kErrCannotCreate, ErrorText("无法创建组件 \"%1\"", {progId}), progId);
  return Error(kErrCannotCreate, ErrorText("无法创建组件 \"%1\"：%2", {progId, reason}), progId);
}

}  // namespace

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(const std::string& progId, ComponentFactory factory) {
  std::lock_guard lock(m_mutex);
  // A second registration replaces the factory; a ProgID that differs only in ASCII case is the
  // same key.
  m_table.insert_or_assign(progId, std::move(factory));
}

void ComponentRegistry::Unregister(const std::string& progId) {
  std::lock_guard lock(m_mutex);
  m_table.erase(progId);
}

bool ComponentRegistry::IsRegistered(const std::string& progId) const {
  std::lock_guard lock(m_mutex);
  return m_table.find(progId) != m_table.end();
}

ComponentPtr ComponentRegistry::Create(const std::string& progId) const {
  ComponentFactory factory;
  {
    // The factory runs outside the lock: a component may create others.
    std::lock_guard lock(m_mutex);
    auto it = m_table.find(progId);
    if (it == m_table.end()) throw CannotCreate(progId);
    factory = it->second;
  }
  ComponentPtr object;
  try {
    // Calling an empty std::function would throw std::bad_function_call; it is treated as a
    // factory that returned no object.
    object = factory ? factory() : nullptr;
  } catch (const Error& error) {
    // Only Error is wrapped, with its description kept as the reason; other exceptions pass
    // through unchanged.
    throw CannotCreate(progId, error.Description());
  }
  if (!object) throw CannotCreate(progId, "组件未返回对象");
  return object;
}

ComponentRegistry::Table ComponentRegistry::Snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_table;
}

void ComponentRegistry::Restore(Table table) {
  std::lock_guard lock(m_mutex);
  m_table = std::move(table);
}

ScopedRegistryOverride::ScopedRegistryOverride() : m_saved(ComponentRegistry::Instance().Snapshot()) {}

// The whole table is replaced, so registrations made elsewhere in the meantime go too; nested
// overrides must end in reverse order.
ScopedRegistryOverride::~ScopedRegistryOverride() {
  ComponentRegistry::Instance().Restore(std::move(m_saved));
}

void ScopedRegistryOverride::Register(const std::string& progId, ComponentFactory factory) {
  ComponentRegistry::Instance().Register(progId, std::move(factory));
}

void ScopedRegistryOverride::Unregister(const std::string& progId) {
  ComponentRegistry::Instance().Unregister(progId);
}

}  // namespace ostrel::platform
