// A PostgreSQL server of one test's own, listening only on a Unix socket in a
// temporary folder, that the test may kill outright and start again. The
// shared test server (OSTREL_TEST_PG) serves other tests in parallel and is
// never touched. RAII: the server is stopped and its folder removed with the
// object.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_files.h"

namespace ostrel::testing {

class PrivatePgServer {
 public:
  // initdb and a first start; throws std::runtime_error with the server's log
  // when either fails or PostgreSQL's programs are not installed.
  static std::unique_ptr<PrivatePgServer> Start();
  ~PrivatePgServer();
  PrivatePgServer(const PrivatePgServer&) = delete;
  PrivatePgServer& operator=(const PrivatePgServer&) = delete;

  // To the database "postgres" as the superuser "ostrel".
  const std::string& ConnectString() const { return m_connectString; }
  // SIGKILL to the postmaster and all its backends at once, as a crash
  // does; returns once every one of them is gone.
  void Crash();
  // Starts the server again (crash recovery included) and waits until it
  // accepts logins.
  void Restart();
  // The tail of the server's log, for a failure message.
  std::string LogTail() const;

 private:
  PrivatePgServer() = default;
  void RunAsServerUser(const std::vector<std::string>& args, const std::string& what) const;
  pid_t Postmaster() const;
  void ReapGroup(pid_t group);

  std::string m_bin;
  std::optional<TempFolder> m_tempFolder;  // goes after the server has stopped
  std::string m_folder;
  std::string m_connectString;
  int m_port = 0;
  bool m_asRoot = false;
  bool m_running = false;
};

}  // namespace ostrel::testing
