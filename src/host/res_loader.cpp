#include "host/res_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/po_catalog.h"
#include "platform/error.h"

namespace ostrel::host {

namespace {

constexpr const char* kSource = "VexaResLoader.Loader";

// Names that become one path component each; anything that could climb out of
// the resources folder is refused.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string InstalledBeside(const std::filesystem::path& binaryFolder) {
  std::error_code ec;
  // Libraries may sit two levels deeper (lib/<multiarch>/ostrel) than executables.
  const std::filesystem::path above = binaryFolder.parent_path();
  for (const auto& up : {above, above.parent_path(), above.parent_path().parent_path()}) {
    std::filesystem::path candidate = up / OSTREL_INSTALL_RESOURCE_SUBDIR;
    if (!up.empty() && std::filesystem::is_directory(candidate, ec)) {
      return candidate.string();
    }
  }
  return {};
}

// share/ostrel/resources beside the library, then beside the executable, else
// the build tree's folder. Both places are fixed for the life of the process.
std::string SearchInstalledResourceDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SearchInstalledResourceDirectory), &info) != 0 && info.dli_fname != nullptr) {
    std::error_code ec;
    auto library = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) {
      if (std::string found = InstalledBeside(library.parent_path()); !found.empty()) {
        return found;
      }
    }
  }
  {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      if (std::string found = InstalledBeside(exe.parent_path()); !found.empty()) {
        return found;
      }
    }
  }
  return OSTREL_BUILD_RESOURCE_DIR;
}

}  // namespace

// Every translated text asks for the folder. The search looks at the file
// system and cost some thirty times the lookup itself, so it runs for the
// first text only and its answer is kept for the process, as the catalogs
// read from that folder are. The variable, when set, is read each time.
std::string FindResourceDirectory() {
  if (const char* env = std::getenv("OSTREL_RESOURCE_DIR"); env != nullptr && *env != '\0') {
    return env;
  }
  static const std::string installed = SearchInstalledResourceDirectory();
  return installed;
}

std::string ResLoader::CatalogPath() const {
  if (!IsPlainName(m_languageId)) {
    throw platform::Error(platform::kErrResourceMissing, "无效的语言：" + m_languageId, kSource);
  }
  if (!IsPlainName(m_baseName)) {
    throw platform::Error(platform::kErrResourceMissing, "无效的资源文件名：" + m_baseName, kSource);
  }
  std::filesystem::path directory = m_directory.empty() ? FindResourceDirectory() : m_directory;
  return (directory / m_languageId / (m_baseName + ".po")).string();
}

std::shared_ptr<const PoCatalog> ResLoader::OpenCatalog() const {
  return PoCatalog::Load(CatalogPath());
}

std::optional<std::string> ResLoader::Find(const std::string& msgctxt, const std::string& key) const {
  return OpenCatalog()->Find(msgctxt, key);
}

platform::Variant ResLoader::Load(const std::string& msgctxt, const std::string& key) const {
  std::optional<std::string> text = Find(msgctxt, key);
  if (!text) {
    throw platform::Error(platform::kErrResourceMissing, "资源中没有“" + key + "”（" + m_languageId + "）", kSource);
  }
  return platform::Variant(std::move(*text));
}

// A key of the form "context\x04text" (gettext's own joining of the two) is
// looked up under that context.
platform::Variant ResLoader::LoadString(const std::string& key) {
  if (const std::size_t split = key.find(contracts::kContextSeparator); split != std::string::npos) {
    return Load(key.substr(0, split), key.substr(split + 1));
  }
  return Load("", key);
}

platform::Variant ResLoader::LoadString2(const std::string& key) {
  return Load("2", key);
}

}  // namespace ostrel::host
