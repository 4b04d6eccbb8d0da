/*
 * Spawns a program, drains its standard output through a pipe and then collects its exit status.
 * The order matters: the parent closes its write end before reading, and waits only after end of
 * file, since a child that fills the pipe would otherwise block while the parent waits for it. The
 * small owner classes release descriptors and spawn actions on the throwing paths too.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "platform/error.h"

extern char** environ;

namespace ostrel::bench {

namespace {

constexpr const char* kSource = "ostrel.bench";

// Owns one descriptor, with -1 for none. Reset may be called early; the destructor then does
// nothing.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return m_fd; }
  void Reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions;
};

// An entry without '=' is returned whole, since find then answers npos.
std::string NameOf(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// Inherited entries that are overridden are left out, not just followed by the new value, because
// getenv in the child could find the old one first.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string current = *entry;
    bool replaced = false;
    for (const std::string& over : overrides) replaced = replaced || NameOf(over) == NameOf(current);
    if (!replaced) merged.push_back(current);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The pointers lead into the given strings, which must outlive them unchanged. The closing null
// marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);

  int fds[2];
  // O_CLOEXEC closes the child's copies of both ends at exec; the duplicate on standard output
  // does not inherit the flag and stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw platform::Error(platform::kErrInvalidCall, "pipe failed", kSource);
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  SpawnActions actions;
  ::posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);

  ChildResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, args.front().c_str(), actions.Get(), nullptr, argPointers.data(), envPointers.data());
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    throw platform::Error(platform::kErrInvalidCall, "cannot start " + args.front() + ": " + std::strerror(rc),
                          kSource);
  }
  // While this end stays open, read would not report end of file.
  writeEnd.Reset();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
    if (n > 0) {
      // An interrupted read falls through and is tried again; end of file or another error ends
      // the loop.
      result.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string OutputValue(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  const std::string prefix = name + "=";
  for (std::string line; std::getline(lines, line);) {
    // The prefix must start the line and includes '=', so "rss" does not match "rss_kb=5". The
    // first match wins.
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return {};
}

}  // namespace ostrel::bench
