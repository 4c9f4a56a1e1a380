#include "platform/native_services.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/capture.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/singleton.h"
#include "platform/trace.h"

namespace qv {
namespace {

/// What runs until a backend is installed: nothing leaves the game.
class NoNativeServices final : public NativeServices {
 public:
  void shareText(const std::string&) override { logWarning("No share sheet on this platform"); }
  void shareFile(const std::string&) override { logWarning("No share sheet on this platform"); }
  std::shared_ptr<ReviewFlowRequest> requestReviewFlow() override {
    auto r = std::make_shared<ReviewFlowRequest>();
    // Completed before it is returned, so a caller that waits for the review flow goes on instead
    // of hanging.
    r->complete(true);
    return r;
  }
  std::shared_ptr<NativeRequest> launchReviewFlow(const ReviewInfo&) override {
    auto r = std::make_shared<NativeRequest>();
    r->complete(true);
    return r;
  }

 protected:
  bool openCheckedUrl(const std::string& url) override {
    logWarning("No URL opener on this platform for " + url);
    return false;
  }
};

// Long enough for any mail link the game writes; a longer one is not ours.
constexpr size_t kMaxUrlLength = 8192;

}  // namespace

NativeServices& NativeServices::instance() {
  if (NativeServices* s = Singleton<NativeServices>::get()) return *s;
  return Singleton<NativeServices>::emplace<NoNativeServices>();
}

void NativeServices::install(std::unique_ptr<NativeServices> services) {
  Singleton<NativeServices>::set(std::move(services));
}

NativeServices* NativeServices::installed() { return Singleton<NativeServices>::get(); }

// Accepts by a list of schemes and refuses the rest; reason may be null and is written only on
// refusal.
bool isOpenableUrl(std::string_view url, std::string* reason) {
  auto fail = [&](std::string why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  if (url.empty()) return fail("it is empty");
  if (url.size() > kMaxUrlLength) return fail("it is longer than " + std::to_string(kMaxUrlLength) + " characters");
  // The opener hands the URL to another program: no spaces or control characters that could
  // split it or hide part of it.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return fail("it contains a space or a control character");
  const size_t colon = url.find(':');
  // Position 0 means nothing stands before the colon, as in ":x".
  if (colon == std::string_view::npos || colon == 0) return fail("it has no scheme");
  std::string scheme;
  // Schemes compare without regard to case, so HTTPS: is accepted; the cast is needed because
  // tolower() is undefined for negative values.
  for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "mailto") {
    if (rest.empty()) return fail("it has no address");
    return true;
  }
  if (scheme == "http" || scheme == "https" || scheme == "market") {
    if (rest.size() < 3 || rest.substr(0, 2) != "//") return fail("it has no host");
    return true;
  }
  return fail("the scheme \"" + scheme + "\" is not opened");
}

bool NativeServices::openUrl(const std::string& url) {
  std::string reason;
  if (!isOpenableUrl(url, &reason)) {
    // At most the start of it, printable: a refused URL may hold anything.
    std::string shown;
    for (unsigned char c : url.substr(0, 40)) shown += (c > 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    if (url.size() > 40) shown += "...";
    logWarning("URL not opened, " + reason + ": " + shown);
    // The refused trace line carries the reason but not the URL.
    trace::emit("url", {{"opened", false}, {"reason", reason}});
    return false;
  }
  trace::emit("url", {{"opened", true}, {"url", url}});
  // True here depends on the backend; the trace line above only says that the URL passed the
  // check.
  return openCheckedUrl(url);
}

std::string appVersion() { return Settings::global().get(kAppVersionSetting, "unknown"); }

std::string productName() { return Settings::global().get(kProductNameSetting, "QOVLAN"); }

std::string appCacheFolder() { return temporaryCacheFolder(); }

}  // namespace qv
