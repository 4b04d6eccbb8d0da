// A temporary XDG configuration folder for the tests of the registry file: the
// folder is made fresh, XDG_CONFIG_HOME points at it while the object lives,
// and both go (the variable back to its old value) when it ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ostrel::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

class TempConfigHome {
 public:
  TempConfigHome() : m_folder(MakeFolder()), m_env("XDG_CONFIG_HOME", m_folder.string()) {}
  ~TempConfigHome() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  TempConfigHome(const TempConfigHome&) = delete;
  TempConfigHome& operator=(const TempConfigHome&) = delete;

  const std::filesystem::path& Folder() const { return m_folder; }
  std::filesystem::path RegistryFile() const { return m_folder / "ostrel" / "registry"; }

  void Write(const std::string& text) const {
    std::filesystem::create_directories(RegistryFile().parent_path());
    std::ofstream(RegistryFile(), std::ios::binary) << text;
  }
  std::string Read() const {
    std::ifstream in(RegistryFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-config-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
  std::filesystem::path m_folder;
  ScopedEnv m_env;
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
