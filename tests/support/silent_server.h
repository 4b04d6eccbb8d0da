// A TCP port on the loopback that takes connections into its backlog and
// never answers them, as a database server does that hangs.
#pragma once

#include <string>

namespace ostrel::testing {

class SilentServer {
 public:
  SilentServer();  // a test failure when the loopback cannot be listened on
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Port() const { return m_port; }
  // A PostgreSQL connection string naming the port.
  std::string ConnectString() const;

 private:
  int m_fd;
  int m_port = 0;
};

}  // namespace ostrel::testing
