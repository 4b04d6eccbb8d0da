/*
 * Makes a uniquely named folder in the constructor and deletes it in the destructor, ignoring
 * errors there.
 */
#include "temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/error.h"

namespace ostrel::bench {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in this buffer with the name it
  // made.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ostrel-bench.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw platform::Error(platform::kErrDatabase, "cannot create a temporary folder", "ostrel.bench");
  }
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace ostrel::bench
