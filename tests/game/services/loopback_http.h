// Loopback HTTP servers and the libcurl client for tests that talk HTTP.
#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop/http_curl.h"
#include "platform/http.h"
#include "platform/singleton.h"

namespace qv::test {

/// libcurl set up once for the whole test program, on the main thread before main().
inline CurlGlobal& curlForTests() {
  // The client's slot must outlive this object, which empties it when the program ends.
  (void)Singleton<HttpClient>::hasValue();
  static CurlGlobal curl;
  return curl;
}

/// Installs a libcurl client that ignores proxies, as the process-wide client.
inline void installLoopbackHttp() {
  curlForTests();
  installHttpClient(std::make_unique<CurlHttpClient>(CurlHttpClient::Options{.bypassProxy = true}));
}

/// A cpp-httplib server on 127.0.0.1 and a port of the system's choice, serving the routes the
/// test set up before it started.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

/// A loopback port that refuses connections: bound, never listening, held while this lives.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// Calls `step` (a frame, or nothing) until `done` holds; false when it never did within a
/// generous bound (a hung worker, not a slow one).
inline bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& step = [] {}) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qv::test
