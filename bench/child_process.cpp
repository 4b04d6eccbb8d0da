#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/error.h"

extern char** environ;

namespace ostrel::bench {

namespace {

constexpr const char* kSource = "ostrel.bench";

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }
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
  return RunChildWatching(argv, environment, {});
}

ChildResult RunChildWatching(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                             const std::string& watchedFile) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argPointers = Pointers(args);
  std::vector<char*> envPointers = Pointers(env);

  // The watch is set before the spawn, so that no write can come before it.
  UniqueFd watch;
  std::string watchedName;
  if (!watchedFile.empty()) {
    const std::filesystem::path path(watchedFile);
    watchedName = path.filename().string();
    watch = UniqueFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    if (watch.Get() < 0 || ::inotify_add_watch(watch.Get(), folder.c_str(), IN_CLOSE_WRITE) < 0) {
      throw platform::Error(platform::kErrInvalidCall, "cannot watch " + folder + ": " + std::strerror(errno), kSource);
    }
  }

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw platform::Error(platform::kErrInvalidCall, "pipe failed", kSource);
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  SpawnActions actions;
  ::posix_spawn_file_actions_adddup2(actions.Get(), writeEnd.Get(), STDOUT_FILENO);

  ChildResult result;
  const auto start = std::chrono::steady_clock::now();
  const auto since = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, args.front().c_str(), actions.Get(), nullptr, argPointers.data(), envPointers.data());
  if (rc != 0) {
    throw platform::Error(platform::kErrInvalidCall, "cannot start " + args.front() + ": " + std::strerror(rc),
                          kSource);
  }
  writeEnd.Reset();
  char buffer[4096];
  bool outputOpen = true;
  while (outputOpen) {
    pollfd waits[2] = {{readEnd.Get(), POLLIN, 0}, {watch.Get(), POLLIN, 0}};
    const nfds_t count = watch.Get() >= 0 && !result.secondsToFile ? 2 : 1;
    if (::poll(waits, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (count == 2 && (waits[1].revents & POLLIN) != 0) {
      const double seen = since();
      alignas(inotify_event) char events[4096];
      const ssize_t n = ::read(watch.Get(), events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && watchedName == event->name && !result.secondsToFile) result.secondsToFile = seen;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (waits[0].revents != 0) {
      const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
      if (n > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        outputOpen = false;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.seconds = since();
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
