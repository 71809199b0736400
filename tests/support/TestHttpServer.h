#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests of the network code. The
// path decides the answer: /ok 200, /moved 301, /err 500, /missing 404,
// /gone 410, /slow 200 after a delay, /silent never answers, /endless
// sends a body without end; "/" is answered as the path given when the
// server is made (a site's home page). A path given its own reply with
// setReply gets exactly those bytes. Every request is counted and the last
// one kept. A server can be made on a given port, one that nothing has
// answered on so far (refusedPort).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/LoopbackSocket.h"

namespace trimora::testing {

class TestHttpServer {
 public:
  // replies: whole replies of paths (as setReply with one part), in place
  // before the first request can come, for a server that a client already
  // keeps trying to reach.
  explicit TestHttpServer(std::string root = "/missing", int port = 0,
                          const std::map<std::string, std::string>& replies = {})
      : root_(std::move(root)) {
    for (const auto& [path, reply] : replies) replies_[path] = {{reply}, std::chrono::milliseconds(0)};
    listenFd_ = listenOnLoopback(port, 64, port_);
    acceptThread_ = std::thread([this] { acceptLoop(); });
  }
  ~TestHttpServer() {
    stop_ = true;
    acceptThread_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard l(m_);
      workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listenFd_);
  }

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int hits(const std::string& path) {
    std::lock_guard l(m_);
    return hits_[path];
  }
  int totalHits() {
    std::lock_guard l(m_);
    int n = 0;
    for (const auto& [p, c] : hits_) n += c;
    return n;
  }
  std::chrono::milliseconds slowDelay{300};

  // path is answered with these bytes, sent part after part `gap` apart;
  // then the connection is closed.
  void setReply(const std::string& path, std::vector<std::string> parts,
                std::chrono::milliseconds gap = std::chrono::milliseconds(0)) {
    std::lock_guard l(m_);
    replies_[path] = {std::move(parts), gap};
  }
  // A whole reply with status 200 and the body's length.
  static std::string replyWithBody(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  std::string lastRequest() {
    std::lock_guard l(m_);
    return lastRequest_;
  }

  // A port on which nothing listens.
  static int refusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }
  static std::string closedHost() { return "127.0.0.1:" + std::to_string(refusedPort()); }

 private:
  void acceptLoop() {
    while (!stop_) {
      const int fd = acceptSoon(listenFd_);
      if (fd < 0) continue;
      std::lock_guard l(m_);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  bool waitReadable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      const int r = ::poll(&p, 1, 20);
      if (r > 0) return true;
      if (r < 0) return false;
    }
    return false;
  }

  void serve(int fd) {
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      if (!waitReadable(fd)) return finish(fd);
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return finish(fd);
      req.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t a = req.find(' ');
    const std::size_t b = req.find(' ', a + 1);
    std::string path = req.substr(a + 1, b - a - 1);
    std::pair<std::vector<std::string>, std::chrono::milliseconds> custom;
    bool hasCustom = false;
    {
      std::lock_guard l(m_);
      ++hits_[path];
      lastRequest_ = req;
      if (auto it = replies_.find(path); it != replies_.end()) {
        custom = it->second;
        hasCustom = true;
      }
    }
    if (hasCustom) {
      for (std::size_t i = 0; i < custom.first.size() && !stop_; ++i) {
        if (i > 0) std::this_thread::sleep_for(custom.second);
        ::send(fd, custom.first[i].data(), custom.first[i].size(), MSG_NOSIGNAL);
      }
      return finish(fd);
    }
    if (path == "/") path = root_;
    auto starts = [&](const char* p) { return path.rfind(p, 0) == 0; };
    std::string status;
    if (starts("/silent")) {
      while (waitReadable(fd) && ::recv(fd, buf, sizeof buf, 0) > 0) {
      }
      return finish(fd);
    }
    if (starts("/endless")) {
      // A reply whose body never ends: only a client that stops reading
      // after the status gets away.
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
      ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      const std::string chunk(1024, 'y');
      while (!stop_ && ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return finish(fd);
    }
    if (starts("/slow")) {
      std::this_thread::sleep_for(slowDelay);
      status = "200 OK";
    } else if (starts("/ok")) {
      status = "200 OK";
    } else if (starts("/moved")) {
      status = "301 Moved Permanently\r\nLocation: /missing";
    } else if (starts("/err")) {
      status = "500 Internal Server Error";
    } else if (starts("/gone")) {
      status = "410 Gone";
    } else {
      status = "404 Not Found";
    }
    const std::string body(5000, 'x');
    const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    finish(fd);
  }
  void finish(int fd) { ::close(fd); }

  std::string root_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptThread_;
  std::mutex m_;
  std::vector<std::thread> workers_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::pair<std::vector<std::string>, std::chrono::milliseconds>> replies_;
  std::string lastRequest_;
};

}  // namespace trimora::testing
