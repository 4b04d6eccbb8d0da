/*
 * Finds the library on disk, opens it and drives it through its C exports and the objects'
 * function tables. LibraryCandidates lists the paths and the default constructor passes the first
 * one that exists to Load; if that file then fails to load, the error ends the search and no later
 * candidate is tried. WinShow goes from the export to the class factory, to the object and to the
 * call. It gives both references back before it returns or throws, so that the destructor can then
 * ask the library whether it may be closed.
 */
#include "app/component_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/launch_error.h"
#include "entry/ostrel_abi.h"
#include "entry/registration.h"
#include "platform/error.h"

namespace ostrel::app {

namespace {

// Tried in this order within each folder, so the name ending in .3 wins where both exist.
constexpr const char* kLibraryNames[] = {"libOstrel.so.3", "libOstrel.so"};

// Empty when the link cannot be read; LibraryCandidates then leaves out the folders beside the
// executable.
std::filesystem::path ExecutableDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// "0x", eight digits and the terminator take 11 of the 16 bytes.
std::string Hex(OstrelResult result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

// Gives back the reference each pointer from the ABI carries.
template <class T>
struct AbiRelease {
  void operator()(T* object) const {
    if (object != nullptr) object->lpVtbl->Release(object);
  }
};
template <class T>
using AbiPtr = std::unique_ptr<T, AbiRelease<T>>;

}  // namespace

std::vector<std::filesystem::path> LibraryCandidates() {
  std::vector<std::filesystem::path> result;
  // A variable set to an empty string counts as not set.
  if (const char* env = std::getenv("OSTREL_LIBRARY"); env != nullptr && *env != '\0') result.emplace_back(env);
  const std::filesystem::path dir = ExecutableDirectory();
  if (!dir.empty()) {
    for (const std::filesystem::path& folder : {dir, dir / ".." / "lib", dir / ".." / OSTREL_INSTALL_LIBDIR}) {
      for (const char* name : kLibraryNames) result.push_back(folder / name);
    }
  }
  try {
    if (auto registered = entry::LookUpProgId(OSTREL_PROGID)) result.emplace_back(registered->libraryPath);
  } catch (const platform::Error&) {
    // An unreadable registry file only removes that candidate.
  }
#ifdef OSTREL_BUILD_LIBRARY
  result.emplace_back(OSTREL_BUILD_LIBRARY);
#endif
  return result;
}

ComponentLibrary::ComponentLibrary() {
  std::string tried;
  for (const std::filesystem::path& candidate : LibraryCandidates()) {
    std::error_code ec;
    // The error_code overload does not throw: a path that cannot be examined counts as missing and
    // the search goes on.
    if (std::filesystem::exists(candidate, ec)) {
      Load(candidate);
      return;
    }
    tried += (tried.empty() ? "" : ", ") + candidate.string();
  }
  throw LaunchError("cannot find libOstrel.so (looked for " + tried + ")");
}

ComponentLibrary::ComponentLibrary(const std::filesystem::path& file) {
  Load(file);
}

void ComponentLibrary::Load(const std::filesystem::path& file) {
  // RTLD_NOW makes an unresolved function fail here, with a message, instead of in the middle of a
  // later call. RTLD_LOCAL keeps the library's symbols from being used to resolve those of
  // libraries loaded later.
  m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_handle == nullptr) {
    const char* why = dlerror();
    throw LaunchError("cannot load " + file.string() + ": " + (why != nullptr ? why : "unknown reason"));
  }
  m_file = file;
}

// The library stays loaded while it holds objects; it decides through
// DllCanUnloadNow.
ComponentLibrary::~ComponentLibrary() {
  if (m_handle == nullptr) return;
  // Without the export, or with an answer other than OSTREL_S_OK, the handle stays open, since
  // live objects still point at code inside the library.
  auto canUnload = reinterpret_cast<OstrelDllCanUnloadNowFn>(dlsym(m_handle, "DllCanUnloadNow"));
  if (canUnload != nullptr && canUnload() == OSTREL_S_OK) dlclose(m_handle);
}

bool ComponentLibrary::WinShow(const std::string& context) {
  auto getClassObject = reinterpret_cast<OstrelDllGetClassObjectFn>(dlsym(m_handle, "DllGetClassObject"));
  if (getClassObject == nullptr) throw LaunchError(m_file.string() + " does not export DllGetClassObject");

  void* out = nullptr;
  OstrelResult result = getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID_IClassFactory, &out);
  if (OSTREL_FAILED(result) || out == nullptr) {
    throw LaunchError("DllGetClassObject refused the class Application: " + Hex(result));
  }
  AbiPtr<OstrelClassFactory> factory(static_cast<OstrelClassFactory*>(out));

  // Cleared so that the null test below judges CreateInstance and not the factory pointer left
  // from the call before.
  out = nullptr;
  result = factory->lpVtbl->CreateInstance(factory.get(), nullptr, &OSTREL_IID__Application, &out);
  if (OSTREL_FAILED(result) || out == nullptr) {
    throw LaunchError("CreateInstance refused the object Application: " + Hex(result));
  }
  AbiPtr<OstrelApplication> application(static_cast<OstrelApplication*>(out));
  // The object holds its own reference, so the factory can go before the call.
  factory.reset();

  OstrelVariantBool saved = OSTREL_VARIANT_FALSE;
  result = application->lpVtbl->WinShow(application.get(), context.c_str(), &saved);
  if (OSTREL_FAILED(result)) throw LaunchError("WinShow failed: " + Hex(result));
  return saved == OSTREL_VARIANT_TRUE;
}

}  // namespace ostrel::app
