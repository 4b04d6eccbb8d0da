// Runs a program (the launcher, the scripted saver, a server's tools) as a
// child process with its standard output captured, and kills it on request.
// RAII: a child still running when the object goes is killed and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

struct ChildOptions {
  // "NAME=VALUE" added to this process's own environment, replacing an
  // inherited variable of that name ("NAME=" leaves it empty).
  std::vector<std::string> environment;
  bool captureStderr = false;    // standard error joins Output()
  std::string stderrFile;        // else, when given, standard error goes there
  bool stdinFromNull = false;    // standard input reads /dev/null, else it is inherited
  std::string workingDirectory;  // else this process's own; argv[0] must then be absolute
};

class ChildProcess {
 public:
  // argv[0] is a path; no shell and no PATH search.
  explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  void Kill();  // SIGKILL
  // Waits for the end; answers the exit code, or -signal when killed.
  int Wait();
  // As Wait, but gives up after `limit`: nothing when the child still runs.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);
  // Reads the output as it comes until it holds `text`; false when the
  // child ended or `limit` passed first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
  // Reads what output has come so far, without waiting.
  void ReadAvailable();
  const std::string& Output() const { return m_output; }  // stdout, after Wait

 private:
  int Status() const;

  pid_t m_pid = -1;
  int m_pipe = -1;
  std::string m_output;
  int m_status = 0;
  bool m_reaped = false;
};

}  // namespace ostrel::testing
