#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "game/services/loopback_http.h"
#include "game/services/trace_capture.h"
#include "platform/desktop/http_curl.h"
#include "platform/http.h"
#include "platform/singleton.h"

namespace qv::test {
namespace {

class HttpCurlTest : public ::testing::Test {
 protected:
  HttpCurlTest() {
    resetAllSingletons();
    installLoopbackHttp();
  }
  ~HttpCurlTest() override { resetAllSingletons(); }

  static std::shared_ptr<HttpCall> getAndWait(const std::string& url) {
    auto call = httpGet(url);
    EXPECT_TRUE(pumpUntil([&] { return call->finished(); }));
    return call;
  }
};

TEST_F(HttpCurlTest, AnswersCarryStatusAndBodyWhateverTheStatus) {
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("{\"error\":\"no such zone\"}", "application/json");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
  });
  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  for (const Case& c : {Case{"/ok", 200, "hello"}, Case{"/missing", 404, "{\"error\":\"no such zone\"}"},
                        Case{"/moved", 200, "hello"}}) {
    SCOPED_TRACE(c.path);
    auto call = getAndWait(server.url(c.path));
    EXPECT_FALSE(call->response().networkError);
    EXPECT_EQ(call->response().status, c.status);
    EXPECT_EQ(call->response().body, c.body);
  }
}

TEST_F(HttpCurlTest, RefusedConnectionIsANetworkErrorWithoutStatus) {
  RefusingPort port;
  auto call = getAndWait(port.base() + "/api");
  EXPECT_TRUE(call->response().networkError);
  EXPECT_EQ(call->response().status, 0);
  EXPECT_TRUE(call->response().body.empty());
  EXPECT_FALSE(call->response().error.empty());
}

TEST_F(HttpCurlTest, TracesEachRequestAndItsAnswerOnceWithoutTheBody) {
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/t", [](const httplib::Request&, httplib::Response& r) { r.set_content("private-body", "text/plain"); });
  });
  TraceCapture trace;
  auto call = getAndWait(server.url("/t?token=abc"));
  EXPECT_TRUE(call->finished());  // polling again writes nothing more

  auto lines = trace.lines("http");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["method"], "GET");
  EXPECT_EQ(lines[0]["url"], server.url("/t?token=***"));
  EXPECT_FALSE(lines[0].contains("status"));
  EXPECT_EQ(lines[1]["url"], server.url("/t?token=***"));
  EXPECT_EQ(lines[1]["status"], 200);
  EXPECT_EQ(trace.text().find("private-body"), std::string::npos);
  EXPECT_EQ(trace.text().find("abc"), std::string::npos);
}

// A request has no time-out, so only the client's shutdown can end one that never gets an answer.
TEST_F(HttpCurlTest, ShuttingDownAbortsARequestInFlightAndFailsIt) {
  std::atomic<bool> arrived{false}, release{false};
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/hang", [&](const httplib::Request&, httplib::Response& r) {
      arrived = true;
      pumpUntil([&] { return release.load(); });
      r.set_content("late", "text/plain");
    });
  });
  auto hanging = httpGet(server.url("/hang"));
  ASSERT_TRUE(pumpUntil([&] { return arrived.load(); }));
  auto queued = httpGet(server.url("/hang"));

  Singleton<HttpClient>::reset();  // joins its worker
  release = true;

  ASSERT_TRUE(hanging->finished());
  EXPECT_TRUE(hanging->response().networkError);
  ASSERT_TRUE(queued->finished());
  EXPECT_TRUE(queued->response().networkError);
}

TEST(Http, WithoutAnInstalledClientEveryRequestFailsAtOnce) {
  resetAllSingletons();
  auto call = httpGet("https://example.invalid/");
  ASSERT_TRUE(call->finished());
  EXPECT_TRUE(call->response().networkError);
  EXPECT_EQ(call->response().status, 0);
  resetAllSingletons();
}

TEST(Http, RedactUrlHidesCredentialsAndQueryValues) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {
           Case{"https://host/api/timezone/ETC/UTC", "https://host/api/timezone/ETC/UTC"},
           Case{"https://user:pw@host:8443/p", "https://***@host:8443/p"},
           Case{"https://host/p?key=s3cret&flag&v=2#frag", "https://host/p?key=***&flag&v=***"},
           Case{"http://a@b/p?x=@", "http://***@b/p?x=***"},
           Case{"https://host/p@q", "https://host/p@q"},
           Case{"/just/a/path?k=v", "/just/a/path?k=***"},
       }) {
    EXPECT_EQ(redactUrl(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace qv::test
