/*
 * The constructor opens a listening socket and starts the thread, which polls, accepts and counts
 * until the destructor sets the flag and joins it. A test connects to host() and reads requests()
 * meanwhile, so the flag and the counter, which both threads touch, are atomic. The list of held
 * connections needs no lock, because the destructor reads it only after the join.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for the connection tests: it
// answers every request with a fixed status, or stays silent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace trimora::testing {

class LocalHttpServer {
 public:
  // status 0: accept connections and never answer.
  explicit LocalHttpServer(int status) : status_(status) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the system picks a free one; getsockname below reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because serve() uses the listening socket at once.
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttpServer() {
    done_ = true;
    thread_.join();
    for (int c : clients_) ::close(c);
    ::close(fd_);
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  int requests() const { return requests_; }

  // A port on which nothing listens.
  static std::string closedHost() {
    // Binding to port zero finds a free port; the socket is closed again without ever listening,
    // and only the number is kept.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  }

 private:
  void serve() {
    while (!done_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit lets an idle loop look at done_ again.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // Counted on accept, before anything is read, so a silent server counts its connections too.
      ++requests_;
      if (status_ == 0) {
        clients_.push_back(c);  // keep it open, say nothing
        continue;
      }
      char buf[2048];
      (void)::recv(c, buf, sizeof buf, 0);
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                                " Whatever\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)::send(c, reply.data(), reply.size(), 0);
      ::close(c);
    }
  }

  int status_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> done_{false};
  std::atomic<int> requests_{0};
  std::vector<int> clients_;
  std::thread thread_;
};

}  // namespace trimora::testing
