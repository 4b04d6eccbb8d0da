#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace ostrel::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  // Built before the fork: the child only calls what is safe between fork
  // and exec.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // A variable named in options.environment replaces the inherited one:
  // getenv() would answer the first of two.
  const auto named = [&](const char* entry) {
    const char* equals = std::strchr(entry, '=');
    const std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - entry) + 1 : std::strlen(entry);
    for (const auto& extra : options.environment) {
      if (extra.compare(0, length, entry, length) == 0) return true;
    }
    return false;
  };
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!named(*entry)) environment.push_back(*entry);
  }
  for (const auto& entry : options.environment) environment.push_back(const_cast<char*>(entry.c_str()));
  environment.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  m_pid = ::fork();
  if (m_pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::runtime_error("fork failed");
  }
  if (m_pid == 0) {
    if (options.stdinFromNull) {
      const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (null >= 0) ::dup2(null, 0);
    }
    ::dup2(fds[1], 1);
    if (options.captureStderr) {
      ::dup2(fds[1], 2);
    } else if (!options.stderrFile.empty()) {
      const int file = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (file >= 0) ::dup2(file, 2);
    }
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(127);
    ::execve(args[0], args.data(), environment.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  m_pipe = fds[0];
}

ChildProcess::~ChildProcess() {
  // Without the kill first, Wait would block for as long as the child chose to run.
  if (!m_reaped) {
    Kill();
    Wait();
  }
  if (m_pipe >= 0) ::close(m_pipe);
}

void ChildProcess::Kill() {
  if (!m_reaped) ::kill(m_pid, SIGKILL);
}

int ChildProcess::Status() const {
  // Exit code 3 answers 3; death by SIGKILL answers -9.
  if (WIFSIGNALED(m_status)) return -WTERMSIG(m_status);
  return WEXITSTATUS(m_status);
}

int ChildProcess::Wait() {
  if (!m_reaped) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(m_pipe, buffer, sizeof buffer);
      if (got > 0) {
        m_output.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
  }
  return Status();
}

// An empty answer leaves the child running and keeps the output read so far, so the call can be
// repeated.
std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  if (m_reaped) return Status();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto remaining = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  };
  // The output until its end, then the exit: a child that closed its
  // output is about to end, but one that hands it on to a process of its own
  // may not be.
  bool outputEnded = false;
  char buffer[4096];
  while (!outputEnded && remaining().count() > 0) {
    pollfd ready{m_pipe, POLLIN, 0};
    const int got = ::poll(&ready, 1, static_cast<int>(remaining().count()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const ssize_t read = ::read(m_pipe, buffer, sizeof buffer);
    if (read > 0) {
      m_output.append(buffer, static_cast<std::size_t>(read));
    } else if (read == 0 || errno != EINTR) {
      outputEnded = true;
    }
  }
  // Asked at least once even when the limit has passed, so a limit of 0 still reports a child that
  // has already ended. waitpid takes no timeout, hence the short sleeps between tries.
  for (;;) {
    const pid_t ended = ::waitpid(m_pid, &m_status, WNOHANG);
    if (ended == m_pid) {
      m_reaped = true;
      return Status();
    }
    if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (remaining().count() <= 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  // Searches all the output gathered so far, so text split across two reads is found, and text
  // read by an earlier call answers at once.
  while (m_output.find(text) == std::string::npos) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (m_reaped || remaining <= 0) return false;
    pollfd ready{m_pipe, POLLIN, 0};
    const int got = ::poll(&ready, 1, static_cast<int>(remaining));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    const ssize_t read = ::read(m_pipe, buffer, sizeof buffer);
    if (read > 0) {
      m_output.append(buffer, static_cast<std::size_t>(read));
    } else if (read == 0 || errno != EINTR) {
      return m_output.find(text) != std::string::npos;
    }
  }
  return true;
}

void ChildProcess::ReadAvailable() {
  char buffer[4096];
  for (;;) {
    pollfd ready{m_pipe, POLLIN, 0};
    const int got = ::poll(&ready, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    // A hang-up without POLLIN means the pipe is closed and drained.
    if (got <= 0 || (ready.revents & POLLIN) == 0) return;
    const ssize_t read = ::read(m_pipe, buffer, sizeof buffer);
    if (read <= 0) return;
    m_output.append(buffer, static_cast<std::size_t>(read));
  }
}

}  // namespace ostrel::testing
