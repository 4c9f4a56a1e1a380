#include "game/services/social_manager.h"

#include "game/services/analytics_manager.h"
#include "game/state/game_state_manager.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/singleton.h"

namespace Wux {
namespace {

/// A setting that a link needs; a missing one is a warning line and "".
std::string requiredSetting(const char* key, const char* what) {
  std::string value = qv::Settings::global().get(key);
  if (value.empty()) qv::logWarning(std::string("No ") + what + ": the build has no setting " + key);
  return value;
}

}  // namespace

SocialManager::SocialManager() : _reviewManager(std::make_unique<qv::ReviewClient>()) {}

SocialManager& SocialManager::instance() { return qv::Singleton<SocialManager>::instance(); }

// ---------------------------------------------------------------------------------------------
// Sharing

void SocialManager::linkShare() {
  const std::string url = AppMacros::APP_URL();
  if (url.empty()) {
    qv::logWarning(std::string("No store link to share: the build has no setting ") + AppMacros::kAppUrlSetting);
    return;
  }
  qv::NativeServices::instance().shareText(url);
}

void SocialManager::openNativeShare(const std::string& imgFileName) {
  qv::NativeServices::instance().shareFile(imgFileName);
}

// ---------------------------------------------------------------------------------------------
// Feedback mail

std::string SocialManager::MyEscapeURL(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size() * 3);
  for (unsigned char c : url) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  // Mail apps read "+" literally: spaces go as %20.
  std::string result;
  result.reserve(out.size());
  for (char c : out) {
    if (c == '+')
      result += "%20";
    else
      result += c;
  }
  return result;
}

std::string SocialManager::feedbackMailUrl() const {
  const std::string address = requiredSetting(kFeedbackEmailSetting, "feedback address");
  if (address.empty()) return {};
  const std::string subject = MyEscapeURL("QOVLAN | Android | " + getBuildVersion());
  GameStateManager& gsm = GameStateManager::instance();
  // Each \n is a backslash and an n, as the support team's tools expect.
  const std::string bodyText =
      std::string(R"(//////////////////////// Don't Change Anything below ///////////////////////////// \n Ads = )") +
      "True" + R"( \n Coins = )" + std::to_string(gsm.coins) + R"(\n Wins = )" + std::to_string(gsm.enemyLostCount());
  const std::string body = MyEscapeURL(bodyText);
  return "mailto:" + address + "?subject=" + subject + "&body=" + body;
}

void SocialManager::sendEmail() {
  const std::string url = feedbackMailUrl();
  if (url.empty()) return;
  // Without a mail app nothing visible happens.
  qv::NativeServices::instance().openUrl(url);
}

// ---------------------------------------------------------------------------------------------
// Rating

void SocialManager::showRateUs(qv::Component& host) {
  AnalyticsManager::instance().LogRateUs();
  host.startRoutine(showInAppRatingView(), "showInAppRatingView");
}

qv::Routine SocialManager::showInAppRatingView() {
  std::shared_ptr<qv::ReviewFlowRequest> request = _reviewManager->requestReviewFlow();
  // Named awaiters, not temporaries of the co_await: g++ 12 would destroy a lambda's capture twice.
  qv::WaitAwaiter requested = qv::waitUntil([request] { return request->isDone(); });
  co_await requested;
  if (request->hasError()) co_return;

  std::shared_ptr<qv::NativeRequest> launch = _reviewManager->launchReviewFlow(request->info);
  qv::WaitAwaiter launched = qv::waitUntil([launch] { return launch->isDone(); });
  co_await launched;
  if (launch->hasError()) co_return;

  co_await qv::nextFrame();
}

// ---------------------------------------------------------------------------------------------
// Store pages

void SocialManager::redirectToApp() {
  const std::string id = requiredSetting(kPackageIdSetting, "store package id");
  if (id.empty()) return;
  qv::NativeServices::instance().openUrl("market://details?id=" + id + "&reviewId=0");
}

void SocialManager::OpenGooglePlay() {
  const std::string url = requiredSetting(kDeveloperPageSetting, "developer page");
  if (url.empty()) return;
  qv::NativeServices::instance().openUrl(url);
}

std::string SocialManager::getBuildVersion() const { return qv::appVersion(); }

// ---------------------------------------------------------------------------------------------
// Tasks

void SocialManager::taskDone(AppMacros::WuxTasks task, const std::string&) {
  if (task == AppMacros::WuxTasks::WUXTASKFBPhotoShare && currentBlock) currentBlock(true);
}

void SocialManager::taskNotDone(AppMacros::WuxTasks task, const std::string&) {
  if (task == AppMacros::WuxTasks::WUXTASKFBPhotoShare && currentBlock) currentBlock(false);
}

}  // namespace Wux
