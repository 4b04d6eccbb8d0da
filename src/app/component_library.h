// libOstrel.so loaded as any host loads an in-process server: dlopen, then
// DllGetClassObject, the class factory's CreateInstance and WinShow through
// the object's vtable. The library is looked for in this order:
//   the environment's OSTREL_LIBRARY;
//   next to the executable, then in ../lib and ../<libdir> from it;
//   the per-user registry written by DllRegisterServer (ProgID Ostrel.Application);
//   the build tree's library (a launcher that was not installed).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::app {

std::vector<std::filesystem::path> LibraryCandidates();

class ComponentLibrary {
 public:
  // Loads the first candidate that exists; LaunchError naming what was tried.
  ComponentLibrary();
  explicit ComponentLibrary(const std::filesystem::path& file);
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  // Creates Application, calls WinShow(context) and releases the object.
  // LaunchError when the library's exports refuse.
  bool WinShow(const std::string& context);

 private:
  void Load(const std::filesystem::path& file);
  std::filesystem::path m_file;
  void* m_handle = nullptr;
};

}  // namespace ostrel::app
