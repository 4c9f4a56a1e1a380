// Asynchronous HTTP requests. A request runs on a backend thread; the main thread polls its call,
// so nothing of the answer is touched by the game before the main thread has seen it finished.
// A routine waits for it like this:
//
//   qv::WaitAwaiter answered = qv::waitUntil([call] { return call->finished(); });
//   co_await answered;
//
// Warning: keep the awaiter in a named variable. g++ 12 destroys a lambda that is a temporary
// of the co_await expression twice, so `co_await qv::waitUntil([call] {...})` drops one
// reference of `call` too many.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

/// What came back from one request.
struct HttpResponse {
  /// No answer at all: refused, unreachable, name or TLS failure, reset, cut off, aborted.
  bool networkError = false;
  /// The HTTP status; 0 when none arrived.
  int status = 0;
  std::string body;
  /// The transport's reason for a network error (never holds the body).
  std::string error;
};

/// One request in flight, shared by the caller and the backend.
///
/// The backend calls complete() once, from any thread. The caller's thread (the main thread)
/// polls finished() and reads response() only after finished() returned true.
class HttpCall {
 public:
  HttpCall(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}
  HttpCall(const HttpCall&) = delete;
  HttpCall& operator=(const HttpCall&) = delete;

  const std::string& method() const { return method_; }
  const std::string& url() const { return url_; }

  /// True once the answer is in. The first call that sees it writes the "http" trace line of
  /// the answer, so call this from the main thread only.
  bool finished();
  /// The answer; valid only after finished() returned true.
  const HttpResponse& response() const { return response_; }

  /// Backend side: stores the answer and marks the call finished. Once only.
  void complete(HttpResponse response);

 private:
  std::string method_;
  std::string url_;
  HttpResponse response_;
  std::atomic<bool> done_{false};
  bool reported_ = false;
};

/// A backend that carries requests out.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  /// Starts the call and returns at once; the call is completed later, from any thread. A
  /// client that is destroyed completes (or has completed) every call it took.
  virtual void start(std::shared_ptr<HttpCall> call) = 0;
};

/// The process-wide client. Until the program installs one it is an offline client that
/// answers every request at once with a network error.
HttpClient& httpClient();
/// Puts a client in place of the current one (the desktop's libcurl client, a test double).
void installHttpClient(std::unique_ptr<HttpClient> client);

/// Starts a GET without a body through the process-wide client, and writes the "http" trace
/// line of the request. Main thread.
std::shared_ptr<HttpCall> httpGet(std::string url);

/// The URL as it may appear in logs and traces: user name, password and query values hidden.
std::string redactUrl(std::string_view url);

}  // namespace qv
