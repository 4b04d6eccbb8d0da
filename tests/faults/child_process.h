// Runs the scripted saver, the launcher or any program as a child process
// with its output captured, and kills it on request. RAII: a child still
// running when the object goes is killed and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

struct ChildOptions {
  std::vector<std::string> environment;  // "NAME=VALUE", added to this process's own
  bool captureStderr = false;            // standard error joins Output()
  std::string stderrFile;                // else, when given, standard error goes there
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

// The scripted saver's arguments for one save.
std::vector<std::string> SaverArgs(const std::string& context, const std::string& connectString, int row,
                                   const std::string& date, int periodSteps, int lockTimeoutMs = 10000,
                                   const std::string& layout = "-");

}  // namespace ostrel::testing
