// A temporary XDG configuration folder for the tests of the registry file: the
// folder is made fresh, XDG_CONFIG_HOME points at it while the object lives,
// and both go (the variable back to its old value) when it ends. XDG_DATA_DIRS
// points at its empty "data" folder meanwhile, so that the registration of an
// installed package is not read.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_files.h"

namespace ostrel::testing {

class TempConfigHome {
 public:
  TempConfigHome()
      : m_folder("ostrel-config"),
        m_env("XDG_CONFIG_HOME", m_folder.Path().string()),
        m_dataEnv("XDG_DATA_DIRS", (m_folder.Path() / "data").string()) {}
  TempConfigHome(const TempConfigHome&) = delete;
  TempConfigHome& operator=(const TempConfigHome&) = delete;

  const std::filesystem::path& Folder() const { return m_folder.Path(); }
  std::filesystem::path RegistryFile() const { return m_folder.Path() / "ostrel" / "registry"; }

  void Write(const std::string& text) const {
    std::filesystem::create_directories(RegistryFile().parent_path());
    std::ofstream(RegistryFile(), std::ios::binary) << text;
  }
  std::string Read() const { return ReadAll(RegistryFile()); }

  // A registration file as an install ships it, in the first folder of
  // XDG_DATA_DIRS.
  void WriteInstalled(const std::string& text) const {
    const std::filesystem::path file = m_folder.Path() / "data" / "ostrel" / "registry";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  TempFolder m_folder;
  ScopedEnv m_env;
  ScopedEnv m_dataEnv;
};

// Entries of other components that registration must leave as they are.
inline const std::string kForeignEntries =
    "# per-user registry\n"
    "[ProgID\\Calvex.clsUpdate]\n"
    "CLSID={11111111-2222-3333-4444-555555555555}\n"
    "\n"
    "[CLSID\\{11111111-2222-3333-4444-555555555555}]\n"
    "InprocServer32=/opt/suite/libCalvex.so\n"
    "ThreadingModel=Apartment\n"
    "\n";

}  // namespace ostrel::testing
