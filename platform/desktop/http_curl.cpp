#include "platform/desktop/http_curl.h"

#include <curl/curl.h>

#include <utility>

#include "platform/log.h"
#include "platform/singleton.h"

namespace qv {
namespace {

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Called by libcurl about once a second while it waits, and as data moves: a non-zero answer
// aborts the transfer, which is how the client's destructor stops a request that has no time-out.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

HttpResponse shutDownResponse() {
  HttpResponse r;
  r.networkError = true;
  r.error = "the HTTP client was shut down";
  return r;
}

}  // namespace

CurlGlobal::CurlGlobal() {
  CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) logError(std::string("libcurl could not be set up: ") + curl_easy_strerror(rc));
}

CurlGlobal::~CurlGlobal() {
  Singleton<HttpClient>::reset();
  curl_global_cleanup();
}

CurlHttpClient::CurlHttpClient(Options options) : options_(options), worker_([this] { run(); }) {}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  abort_ = true;
  wake_.notify_all();
  worker_.join();
}

void CurlHttpClient::start(std::shared_ptr<HttpCall> call) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(call));
      wake_.notify_one();
      return;
    }
  }
  call->complete(shutDownResponse());
}

void CurlHttpClient::run() {
  for (;;) {
    std::shared_ptr<HttpCall> call;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) {
        for (auto& queued : queue_) queued->complete(shutDownResponse());
        queue_.clear();
        return;
      }
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    call->complete(perform(*call));
  }
}

HttpResponse CurlHttpClient::perform(const HttpCall& call) {
  HttpResponse response;
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.networkError = true;
    response.error = "libcurl could not make a handle";
    return response;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, call.url().c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals belong to the main thread
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "qovlan");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
  if (options_.bypassProxy) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");

  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  if (rc != CURLE_OK) {
    response.networkError = true;
    response.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    response.body.clear();  // a cut-off body is no answer
  }
  curl_easy_cleanup(curl);
  return response;
}

void installDesktopHttp() { installHttpClient(std::make_unique<CurlHttpClient>()); }

}  // namespace qv
