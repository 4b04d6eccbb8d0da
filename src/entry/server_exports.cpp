// The in-process server: the four exports of libOstrel.so over the object
// ABI of entry/ostrel_abi.h. Objects and server locks are counted so that
// DllCanUnloadNow answers OSTREL_S_OK only when neither is held. No exception
// leaves an export or a vtable slot.
#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "entry/application.h"
#include "entry/dispatch.h"
#include "entry/ostrel_abi.h"
#include "entry/registration.h"

namespace ostrel::entry {

namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// --- the Application object ---

// Both interfaces are bases of the object, so that either pointer handed out
// converts back to it. _Application is dual: its vtable carries the dispatch
// members too, and the OstrelDispatch base answers them for hosts that know
// only the dispatch interface.
struct ApplicationObject : OstrelApplication, OstrelDispatch {
  ApplicationObject();
  std::atomic<uint32_t> references{1};
  Application application;
};

ApplicationObject* Self(OstrelApplication* self) {
  return static_cast<ApplicationObject*>(self);
}

ApplicationObject* Self(OstrelDispatch* self) {
  return static_cast<ApplicationObject*>(self);
}

uint32_t AddRefObject(ApplicationObject* object) {
  return ++object->references;
}

uint32_t ReleaseObject(ApplicationObject* object) {
  uint32_t left = --object->references;
  if (left == 0) {
    delete object;
    --g_objects;
  }
  return left;
}

// IUnknown and _Application answer the _Application pointer, so that the
// object's identity is one address whichever interface is asked.
OstrelResult QueryObject(ApplicationObject* object, const OstrelGuid* iid, void** out) {
  if (!out) return OSTREL_E_POINTER;
  *out = nullptr;
  if (!iid) return OSTREL_E_INVALIDARG;
  if (OstrelGuidEqual(iid, &OSTREL_IID_IUnknown) || OstrelGuidEqual(iid, &OSTREL_IID__Application)) {
    *out = static_cast<OstrelApplication*>(object);
  } else if (OstrelGuidEqual(iid, &OSTREL_IID_IDispatch)) {
    *out = static_cast<OstrelDispatch*>(object);
  } else {
    return OSTREL_E_NOINTERFACE;
  }
  AddRefObject(object);
  return OSTREL_S_OK;
}

OstrelResult AppWinShow(OstrelApplication* self, const char* sToParseUtf8, OstrelVariantBool* result) {
  if (!result) return OSTREL_E_POINTER;
  *result = OSTREL_VARIANT_FALSE;
  try {
    std::string context = sToParseUtf8 ? std::string(sToParseUtf8) : std::string();
    *result = Self(self)->application.WinShow(context) ? OSTREL_VARIANT_TRUE : OSTREL_VARIANT_FALSE;
  } catch (...) {
    // Only the copy of the string can fail here; WinShow itself never throws.
    return OSTREL_E_OUTOFMEMORY;
  }
  return OSTREL_S_OK;
}

// The slots of both vtables, for either pointer type.
template <class Interface>
struct Slots {
  static OstrelResult QueryInterface(Interface* self, const OstrelGuid* iid, void** out) {
    return QueryObject(Self(self), iid, out);
  }
  static uint32_t AddRef(Interface* self) { return AddRefObject(Self(self)); }
  static uint32_t Release(Interface* self) { return ReleaseObject(Self(self)); }
  static OstrelResult GetTypeInfoCount(Interface*, uint32_t* count) { return DispatchGetTypeInfoCount(count); }
  static OstrelResult GetTypeInfo(Interface*, uint32_t index, void** out) { return DispatchGetTypeInfo(index, out); }
  static OstrelResult GetIDsOfNames(Interface*, const char* const* names, uint32_t count, OstrelDispId* ids) {
    return DispatchGetIDsOfNames(names, count, ids);
  }
  static OstrelResult Invoke(Interface* self, OstrelDispId member, const OstrelVariant* args, uint32_t argCount,
                             OstrelVariant* result, uint32_t* argError) {
    return DispatchInvoke(Self(self)->application, member, args, argCount, result, argError);
  }
};

using AppSlots = Slots<OstrelApplication>;
using DispatchSlots = Slots<OstrelDispatch>;

constexpr OstrelApplicationVtbl kApplicationVtbl = {
    AppSlots::QueryInterface, AppSlots::AddRef,        AppSlots::Release, AppSlots::GetTypeInfoCount,
    AppSlots::GetTypeInfo,    AppSlots::GetIDsOfNames, AppSlots::Invoke,  AppWinShow};
constexpr OstrelDispatchVtbl kDispatchVtbl = {DispatchSlots::QueryInterface, DispatchSlots::AddRef,
                                              DispatchSlots::Release,        DispatchSlots::GetTypeInfoCount,
                                              DispatchSlots::GetTypeInfo,    DispatchSlots::GetIDsOfNames,
                                              DispatchSlots::Invoke};

ApplicationObject::ApplicationObject() : OstrelApplication{&kApplicationVtbl}, OstrelDispatch{&kDispatchVtbl} {}

// --- the class factory: one static object, counted while referenced ---

std::atomic<uint32_t> g_factoryReferences{0};

uint32_t FactoryAddRef(OstrelClassFactory*) {
  if (g_factoryReferences++ == 0) ++g_objects;
  return g_factoryReferences;
}

uint32_t FactoryRelease(OstrelClassFactory*) {
  uint32_t current = g_factoryReferences.load();
  // A Release without a matching AddRef is the host's fault; never go below 0.
  while (current > 0 && !g_factoryReferences.compare_exchange_weak(current, current - 1)) {
  }
  if (current == 1) --g_objects;
  return current > 0 ? current - 1 : 0;
}

OstrelResult FactoryQueryInterface(OstrelClassFactory* self, const OstrelGuid* iid, void** out) {
  if (!out) return OSTREL_E_POINTER;
  *out = nullptr;
  if (!iid) return OSTREL_E_INVALIDARG;
  if (!OstrelGuidEqual(iid, &OSTREL_IID_IUnknown) && !OstrelGuidEqual(iid, &OSTREL_IID_IClassFactory)) {
    return OSTREL_E_NOINTERFACE;
  }
  FactoryAddRef(self);
  *out = self;
  return OSTREL_S_OK;
}

OstrelResult FactoryCreateInstance(OstrelClassFactory*, OstrelUnknown* outer, const OstrelGuid* iid, void** out) {
  if (!out) return OSTREL_E_POINTER;
  *out = nullptr;
  if (outer) return OSTREL_CLASS_E_NOAGGREGATION;
  if (!iid) return OSTREL_E_INVALIDARG;
  ApplicationObject* object = new (std::nothrow) ApplicationObject();
  if (!object) return OSTREL_E_OUTOFMEMORY;
  ++g_objects;
  OstrelResult answer = QueryObject(object, iid, out);
  ReleaseObject(object);  // the object lives on only when the query took a reference
  return answer;
}

OstrelResult FactoryLockServer(OstrelClassFactory*, int32_t lock) {
  if (lock) {
    ++g_locks;
  } else {
    long current = g_locks.load();
    while (current > 0 && !g_locks.compare_exchange_weak(current, current - 1)) {
    }
  }
  return OSTREL_S_OK;
}

constexpr OstrelClassFactoryVtbl kFactoryVtbl = {FactoryQueryInterface, FactoryAddRef, FactoryRelease,
                                                 FactoryCreateInstance, FactoryLockServer};
OstrelClassFactory g_factory{&kFactoryVtbl};

// The absolute path of this library, as the loader found it.
std::string LibraryPath() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return {};
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(info.dli_fname, nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

}  // namespace ostrel::entry

using namespace ostrel::entry;

extern "C" {

OSTREL_ABI_EXPORT OstrelResult DllRegisterServer(void) {
  try {
    std::string path = LibraryPath();
    if (path.empty()) return OSTREL_SELFREG_E_CLASS;
    RegisterServer(RegistryFilePath(), path);
    return OSTREL_S_OK;
  } catch (...) {
    return OSTREL_SELFREG_E_CLASS;
  }
}

OSTREL_ABI_EXPORT OstrelResult DllUnregisterServer(void) {
  try {
    UnregisterServer(RegistryFilePath());
    return OSTREL_S_OK;
  } catch (...) {
    return OSTREL_SELFREG_E_CLASS;
  }
}

OSTREL_ABI_EXPORT OstrelResult DllGetClassObject(const OstrelGuid* clsid, const OstrelGuid* iid, void** out) {
  if (!out) return OSTREL_E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return OSTREL_E_INVALIDARG;
  if (!OstrelGuidEqual(clsid, &OSTREL_CLSID_Application)) return OSTREL_CLASS_E_CLASSNOTAVAILABLE;
  return FactoryQueryInterface(&g_factory, iid, out);
}

OSTREL_ABI_EXPORT OstrelResult DllCanUnloadNow(void) {
  return g_objects.load() == 0 && g_locks.load() == 0 ? OSTREL_S_OK : OSTREL_S_FALSE;
}

}  // extern "C"
