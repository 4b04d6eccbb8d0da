/*
 * Creates uniquely named folders and files by letting mkdtemp and mkstemps fill in a pattern's X's
 * in place, and deletes them in the destructors.
 */
#include "temp_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ostrel::testing {

TempFolder::TempFolder(const std::string& name, const std::filesystem::path& parent) {
  std::string pattern = (parent / (name + ".XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder " + pattern);
  m_path = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path)) names.push_back(entry.path().filename());
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

TempFile::TempFile(const std::string& text, const std::string& suffix) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string() + suffix;
  // The X's must stand right before the suffix, so its length is passed: 6 for ".jsonl".
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd < 0) throw std::runtime_error("cannot create a temporary file " + pattern);
  ::close(fd);
  m_path = pattern;
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // constructor returns.
  std::ofstream(m_path, std::ios::binary) << text;
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove(m_path, ignored);
}

std::string TempFile::Text() const {
  return ReadAll(m_path);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace ostrel::testing
