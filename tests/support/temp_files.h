// Temporary folders and files for tests, each made fresh under the system's
// temporary folder (TMPDIR) and removed, with all it holds, when the object
// goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::testing {

class TempFolder {
 public:
  // A new folder "NAME.XXXXXX" in `parent`.
  explicit TempFolder(const std::string& name = "ostrel-test",
                      const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // The path of `name` in the folder, as text.
  std::string File(const std::string& name) const { return (m_path / name).string(); }
  // The names of what the folder holds, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path m_path;
};

// A new file holding `text`, its name ending in `suffix`.
class TempFile {
 public:
  explicit TempFile(const std::string& text, const std::string& suffix = ".jsonl");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return m_path; }
  std::string Text() const;

 private:
  std::string m_path;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

}  // namespace ostrel::testing
