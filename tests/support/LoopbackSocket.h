#pragma once
// The listening socket of the tests' servers on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>

namespace trimora::testing {

// A socket listening on 127.0.0.1 at `port` (0: one the system picks);
// the port it got goes to boundPort.
inline int listenOnLoopback(int port, int backlog, int& boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, backlog);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  boundPort = ntohs(addr.sin_port);
  return fd;
}

// The next connection to listenFd within 20 ms, or -1 (so that a serving
// loop looks at its stop flag that often).
inline int acceptSoon(int listenFd) {
  pollfd p{listenFd, POLLIN, 0};
  if (::poll(&p, 1, 20) <= 0) return -1;
  return ::accept(listenFd, nullptr, nullptr);
}

}  // namespace trimora::testing
