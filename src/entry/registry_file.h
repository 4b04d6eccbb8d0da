// The registry file as a document of INI-like sections. Lines outside the
// sections a writer touches survive a round trip byte for byte (comments and
// blank lines included); a section is its "[name]" line and every line up to
// the next section.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::entry {

class RegistryDocument {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;

  static RegistryDocument Parse(std::string_view text);
  std::string Text() const;

  // The value of key in section name (both compared without regard to case).
  std::optional<std::string> Value(std::string_view name, std::string_view key) const;
  // Replaces the section, or appends it when there is none.
  void SetSection(const std::string& name, const Values& values);
  void RemoveSection(std::string_view name);

 private:
  struct Section {
    std::string name;                // empty for the lines before the first section
    std::vector<std::string> lines;  // the "[name]" line first, without line ends
  };
  Section* Find(std::string_view name);
  const Section* Find(std::string_view name) const;
  std::vector<Section> m_sections;
};

// Reads the file; a missing file reads as an empty document. Fails with
// kErrRegistryFile when it exists and cannot be read.
RegistryDocument ReadRegistryFile(const std::filesystem::path& file);

// Rewrites the file under an advisory lock held across read, change and
// write, so that two writers do not lose each other's sections. The new text
// goes to a temporary file in the same folder, which is renamed over the
// registry. Creates the folder when missing. Fails with kErrRegistryFile.
template <class Change>
void UpdateRegistryFile(const std::filesystem::path& file, Change change);

namespace detail {
class RegistryLock {
 public:
  explicit RegistryLock(const std::filesystem::path& file);
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

 private:
  int m_fd = -1;
};
void WriteRegistryFileAtomically(const std::filesystem::path& file, const std::string& text);
}  // namespace detail

template <class Change>
void UpdateRegistryFile(const std::filesystem::path& file, Change change) {
  detail::RegistryLock lock(file);
  RegistryDocument document = ReadRegistryFile(file);
  change(document);
  detail::WriteRegistryFileAtomically(file, document.Text());
}

}  // namespace ostrel::entry
