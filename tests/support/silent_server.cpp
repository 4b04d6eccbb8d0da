#include "support/silent_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::testing {

SilentServer::SilentServer() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 8) != 0 ||
      ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "cannot listen on the loopback";
    return;
  }
  m_port = ntohs(address.sin_port);
}

SilentServer::~SilentServer() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string SilentServer::ConnectString() const {
  return "Provider=PostgreSQL;Host=127.0.0.1;Port=" + std::to_string(m_port) + ";Database=x;User ID=y";
}

}  // namespace ostrel::testing
