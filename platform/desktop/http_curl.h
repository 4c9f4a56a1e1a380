// The desktop HTTP client: libcurl on a worker thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/http.h"

namespace qv {

/// libcurl's process-wide set-up. Make one on the main thread before the first request and
/// keep it until the last client is gone: it uninstalls the process-wide HTTP client before
/// it cleans libcurl up, so no transfer outlives the library.
class CurlGlobal {
 public:
  CurlGlobal();
  ~CurlGlobal();
  CurlGlobal(const CurlGlobal&) = delete;
  CurlGlobal& operator=(const CurlGlobal&) = delete;
};

/// Runs requests one after another on one worker thread. No time-out is set: a request waits as
/// long as libcurl's defaults allow (a 300 s connect time-out, no limit on the transfer).
class CurlHttpClient final : public HttpClient {
 public:
  struct Options {
    /// Ignore proxy settings of the environment (tests on loopback).
    bool bypassProxy = false;
  };

  CurlHttpClient() : CurlHttpClient(Options{}) {}
  explicit CurlHttpClient(Options options);
  /// Aborts the transfer in flight and fails the queued ones (all as network errors), then
  /// joins the worker.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void start(std::shared_ptr<HttpCall> call) override;

 private:
  void run();
  HttpResponse perform(const HttpCall& call);

  Options options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<HttpCall>> queue_;
  bool stopping_ = false;
  std::atomic<bool> abort_{false};
  std::thread worker_;
};

/// Installs a CurlHttpClient as the process-wide client (a CurlGlobal must be alive).
void installDesktopHttp();

}  // namespace qv
