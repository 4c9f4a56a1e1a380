/*
 * Carries a GET request from its start to its traced result. httpGet() traces the request and
 * hands a shared call to the installed client, which fills it in through complete(), possibly from
 * another thread. The caller polls finished(), and the poll that first sees the response writes
 * the second trace line. URLs are redacted before they reach the trace.
 */
#include "platform/http.h"

#include <utility>

#include "platform/singleton.h"
#include "platform/trace.h"

namespace qv {
namespace {

/// The client of a program that installed none: no network at all.
class OfflineHttpClient final : public HttpClient {
 public:
  void start(std::shared_ptr<HttpCall> call) override {
    HttpResponse response;
    response.networkError = true;
    response.error = "no network client installed";
    call->complete(std::move(response));
  }
};

}  // namespace

bool HttpCall::finished() {
  // Pairs with the release store in complete(): once the flag reads true, response_ is fully
  // written and can be read without a lock.
  if (!done_.load(std::memory_order_acquire)) return false;
  if (!reported_) {
    reported_ = true;
    TraceFields fields{{"method", method_}, {"url", redactUrl(url_)},
                       {"status", static_cast<std::int64_t>(response_.status)}};
    if (response_.networkError) fields.emplace_back("error", response_.error);
    trace::emit("http", fields);
  }
  return true;
}

void HttpCall::complete(HttpResponse response) {
  // The first response stays; a later one is dropped, since a reader may already be using
  // response_.
  if (done_.load(std::memory_order_acquire)) return;
  response_ = std::move(response);
  done_.store(true, std::memory_order_release);
}

HttpClient& httpClient() {
  if (!Singleton<HttpClient>::hasValue()) Singleton<HttpClient>::emplace<OfflineHttpClient>();
  return *Singleton<HttpClient>::get();
}

void installHttpClient(std::unique_ptr<HttpClient> client) { Singleton<HttpClient>::set(std::move(client)); }

std::shared_ptr<HttpCall> httpGet(std::string url) {
  auto call = std::make_shared<HttpCall>("GET", std::move(url));
  trace::emit("http", {{"method", call->method()}, {"url", redactUrl(call->url())}});
  // The client may complete the call before start() returns, as the offline one does.
  httpClient().start(call);
  return call;
}

std::string redactUrl(std::string_view url) {
  std::string out;
  size_t authority = url.find("://");
  size_t pos = 0;
  if (authority != std::string_view::npos) {
    authority += 3;
    // The authority ends here, so an '@' in the path or query is not taken for user info.
    size_t end = url.find_first_of("/?#", authority);
    if (end == std::string_view::npos) end = url.size();
    // The last '@' counts, so a password that itself contains one is hidden whole.
    size_t at = url.substr(authority, end - authority).rfind('@');
    out.append(url.substr(0, authority));
    if (at != std::string_view::npos) {
      out.append("***@");
      pos = authority + at + 1;
    } else {
      pos = authority;
    }
  }
  size_t query = url.find('?', pos);
  if (query == std::string_view::npos) {
    out.append(url.substr(pos));
    return out;
  }
  out.append(url.substr(pos, query + 1 - pos));
  // Keep the parameter names, hide their values; a fragment goes too.
  std::string_view rest = url.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  bool first = true;
  while (!rest.empty() || first) {
    size_t amp = rest.find('&');
    std::string_view param = rest.substr(0, amp);
    if (!first) out.push_back('&');
    first = false;
    // Cuts at the first '=', so t=a=b shows as t=***.
    size_t eq = param.find('=');
    out.append(param.substr(0, eq));
    if (eq != std::string_view::npos) out.append("=***");
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

}  // namespace qv
