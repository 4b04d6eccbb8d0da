/*
 * Forks and execs a program with its standard output on a pipe, which the parent drains in Wait
 * before reaping the child. Once reaped, later calls reuse the stored status, and the destructor
 * only closes the pipe.
 */
#include "child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace ostrel::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  m_pid = ::fork();
  if (m_pid < 0) throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  m_pipe = fds[0];
}

ChildProcess::~ChildProcess() {
  if (!m_reaped) {
    Kill();
    Wait();
  }
  if (m_pipe >= 0) ::close(m_pipe);
}

void ChildProcess::Kill() {
  // After reaping, the pid may belong to another process, so no signal is sent.
  if (!m_reaped) ::kill(m_pid, SIGKILL);
}

int ChildProcess::Wait() {
  if (!m_reaped) {
    // Output is read to its end before waitpid: a child blocked on a full pipe would never exit.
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
  // Death by SIGKILL gives -9, an exit with 3 gives 3, and a failed exec 127.
  if (WIFSIGNALED(m_status)) return -WTERMSIG(m_status);
  return WEXITSTATUS(m_status);
}

std::vector<std::string> SaverArgs(const std::string& context, const std::string& connectString, int row,
                                   const std::string& date, int periodSteps, int lockTimeoutMs) {
  return {OSTREL_FAULT_SAVER, context, connectString, std::to_string(row), date, std::to_string(periodSteps),
          std::to_string(lockTimeoutMs)};
}

}  // namespace ostrel::testing
