// Runs the scripted saver (or any program) as a child process with its output
// captured, and kills it on request. RAII: a child still running when the
// object goes is killed and reaped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace ostrel::testing {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Kill();  // SIGKILL
  // Waits for the end; answers the exit code, or -signal when killed.
  int Wait();
  const std::string& Output() const { return m_output; }  // stdout, after Wait

 private:
  pid_t m_pid = -1;
  int m_pipe = -1;
  std::string m_output;
  int m_status = 0;
  bool m_reaped = false;
};

// The scripted saver's arguments for one save.
std::vector<std::string> SaverArgs(const std::string& context, const std::string& connectString, int row,
                                   const std::string& date, int periodSteps, int lockTimeoutMs = 10000);

}  // namespace ostrel::testing
