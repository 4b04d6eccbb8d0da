/*
 * Holds the registry as sections of raw lines, edits whole sections in memory and replaces the
 * file with one rename. Parse and Text carry the lines of untouched sections through unchanged,
 * which is what preserves other components' entries. A writer has to hold RegistryLock from before
 * it reads until after the rename, or two writers could lose each other's changes.
 * ReadRegistryFile takes no lock: thanks to the rename it opens either the old file or the new
 * one. System failures are thrown as platform::Error with kErrRegistryFile.
 */
#include "entry/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "entry/registration.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::entry {

namespace {

constexpr const char* kSource = "Ostrel.Registry";

[[noreturn]] void ThrowFileError(const std::string& what, const std::filesystem::path& path, int error) {
  throw platform::Error(kErrRegistryFile, what + " " + path.string() + "：" + std::strerror(error), kSource);
}

// Lines are split at '\n' only, so a CRLF file leaves '\r' at the end. It is dropped for comparing
// and reading, while the stored line keeps it and is written back as it was.
std::string_view StripLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view TrimBlanksAndTabs(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string> SectionName(std::string_view line) {
  std::string_view trimmed = TrimBlanksAndTabs(StripLineEnd(line));
  // The size test must come first, because front and back are undefined on an empty view. " [A] "
  // gives "A", and "[]" gives an empty name.
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return std::nullopt;
  return std::string(trimmed.substr(1, trimmed.size() - 2));
}

// A file descriptor that is closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_fd; }
  // Hands ownership to the caller; the -1 left behind keeps the destructor from closing the
  // descriptor.
  int Release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// A temporary file that is removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
  ~TemporaryFile() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // To be called only after the rename succeeded; an empty path tells the destructor there is
  // nothing to remove.
  void Kept() { m_path.clear(); }

 private:
  std::string m_path;
};

void CreateFolder(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) ThrowFileError("无法创建文件夹", file.parent_path(), error.value());
}

}  // namespace

RegistryDocument RegistryDocument::Parse(std::string_view text) {
  RegistryDocument document;
  // The first section has no name and takes the lines before any header. Searches and removals
  // start at index 1 so that they pass over it.
  document.m_sections.push_back(Section{});
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (auto name = SectionName(line)) document.m_sections.push_back(Section{*name, {}});
    document.m_sections.back().lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return document;
}

// Ends each line with a newline: a text whose last line lacked one gains it, and other texts come
// back unchanged.
std::string RegistryDocument::Text() const {
  std::string text;
  for (const Section& section : m_sections) {
    for (const std::string& line : section.lines) {
      text += line;
      text += '\n';
    }
  }
  return text;
}

const RegistryDocument::Section* RegistryDocument::Find(std::string_view name) const {
  // When a name occurs twice the first section wins, here as in RemoveSection.
  for (std::size_t i = 1; i < m_sections.size(); ++i) {
    if (platform::EqualsNoCase(m_sections[i].name, name)) return &m_sections[i];
  }
  return nullptr;
}

RegistryDocument::Section* RegistryDocument::Find(std::string_view name) {
  return const_cast<Section*>(static_cast<const RegistryDocument&>(*this).Find(name));
}

std::optional<std::string> RegistryDocument::Value(std::string_view name, std::string_view key) const {
  const Section* section = Find(name);
  if (!section) return std::nullopt;
  for (std::size_t i = 1; i < section->lines.size(); ++i) {
    std::string_view line = StripLineEnd(section->lines[i]);
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (platform::EqualsNoCase(TrimBlanksAndTabs(line.substr(0, equals)), key)) {
      // The line is split at its first '=', so a path containing '=' stays whole. Blanks are
      // trimmed from the key but kept in the value: "CLSID = x" gives " x".
      return std::string(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

// An existing section keeps its place in the file but loses all its old lines, comments included;
// a new one goes to the end.
void RegistryDocument::SetSection(const std::string& name, const Values& values) {
  Section fresh{name, {"[" + name + "]"}};
  for (const auto& [key, value] : values) fresh.lines.push_back(key + "=" + value);
  fresh.lines.emplace_back();  // the blank line that separates it from the next
  if (Section* existing = Find(name)) {
    *existing = std::move(fresh);
  } else {
    m_sections.push_back(std::move(fresh));
  }
}

void RegistryDocument::RemoveSection(std::string_view name) {
  for (std::size_t i = 1; i < m_sections.size(); ++i) {
    if (platform::EqualsNoCase(m_sections[i].name, name)) {
      // Blank lines and comments that follow the section up to the next header belong to it and go
      // with it.
      m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

RegistryDocument ReadRegistryFile(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(file, error);
  // Tested before error, because status can set error for a missing file too. A missing file reads
  // as an empty document.
  if (status.type() == std::filesystem::file_type::not_found) return RegistryDocument::Parse({});
  if (error) ThrowFileError("无法读取注册表文件", file, error.value());
  if (status.type() != std::filesystem::file_type::regular) ThrowFileError("无法读取注册表文件", file, EISDIR);
  std::ifstream in(file, std::ios::binary);
  if (!in) ThrowFileError("无法读取注册表文件", file, errno);
  std::ostringstream text;
  // An empty file sets the fail state on text, not on in, so it passes the check below and gives
  // an empty document.
  text << in.rdbuf();
  if (in.bad()) ThrowFileError("无法读取注册表文件", file, errno);
  return RegistryDocument::Parse(text.str());
}

namespace detail {

RegistryLock::RegistryLock(const std::filesystem::path& file) {
  CreateFolder(file);
  // The lock needs a file of its own: the rename replaces the registry file, and a lock on it
  // would stay with the old one while the next writer locked the new.
  std::string lockPath = file.string() + ".lock";
  FileDescriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (fd.Get() < 0) ThrowFileError("无法打开锁文件", lockPath, errno);
  // Waits until the present holder lets go; a signal may interrupt the wait, which then starts
  // again.
  while (::flock(fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) ThrowFileError("无法锁定", lockPath, errno);
  }
  m_fd = fd.Release();
}

RegistryLock::~RegistryLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing gives the lock back
}

void WriteRegistryFileAtomically(const std::filesystem::path& file, const std::string& text) {
  CreateFolder(file);
  // In the registry's own folder, since rename cannot cross file systems. mkstemp overwrites the
  // X's, so pattern then holds the real path.
  std::string pattern = file.string() + ".XXXXXX";
  FileDescriptor fd(::mkstemp(pattern.data()));
  if (fd.Get() < 0) ThrowFileError("无法创建临时文件", file, errno);
  TemporaryFile temporary(pattern);
  // The registry names libraries, nothing secret: readable like other configuration.
  if (::fchmod(fd.Get(), 0644) != 0) ThrowFileError("无法设置权限", pattern, errno);
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than asked: if 60 of 100 are taken, the next round sends 40 from
    // offset 60.
    ssize_t n = ::write(fd.Get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("无法写入临时文件", pattern, errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the registry's name on
  // an incomplete file.
  if (::fsync(fd.Get()) != 0) ThrowFileError("无法写入临时文件", pattern, errno);
  // Released first, so that the destructor does not close the same descriptor number again, even
  // when close fails.
  if (::close(fd.Release()) != 0) ThrowFileError("无法写入临时文件", pattern, errno);
  if (::rename(pattern.c_str(), file.c_str()) != 0) ThrowFileError("无法替换注册表文件", file, errno);
  temporary.Kept();
}

}  // namespace detail

}  // namespace ostrel::entry
