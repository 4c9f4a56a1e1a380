// Leading out of the game: sharing the store link, the store's in-app review flow, the feedback
// mail with its diagnostic lines, and the store and developer pages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/ui/app_macros.h"
#include "game/ui/wux_alert.h"
#include "platform/engine.h"
#include "platform/native_services.h"

namespace Wux {

class SocialManager : public WuxDelegate {
 public:
  /// The settings of the build that the links are made of.
  static constexpr const char* kFeedbackEmailSetting = "social.feedback_email";
  static constexpr const char* kPackageIdSetting = "social.store_package_id";
  static constexpr const char* kDeveloperPageSetting = "social.developer_page_url";

  /// Completion of a photo share: true when it was shared.
  std::function<void(bool didShare)> currentBlock;
  /// The store's in-app review client, made with the instance.
  std::unique_ptr<qv::ReviewClient> _reviewManager;
  /// A task listener; nothing in the game sets it.
  WuxDelegate* delegatee = nullptr;
  /// Nothing in the game reads it.
  bool isGCLogggedIn = false;

  SocialManager();

  /// The single instance, made on first use.
  static SocialManager& instance();

  /// Opens the share sheet with the store link (AppMacros::APP_URL).
  void linkShare();
  /// Opens the share sheet with a file attached.
  void openNativeShare(const std::string& imgFileName);
  /// Opens the feedback mail: the version in the subject, coins and wins in the body.
  void sendEmail();
  /// The feedback mail's link as sendEmail opens it; "" when the build has no feedback address.
  std::string feedbackMailUrl() const;
  /// Percent-encodes UTF-8 text in form style, then writes every "+" as "%20": a space ends as
  /// %20, a "+" of the text as %2B.
  static std::string MyEscapeURL(std::string_view url);
  /// Logs "fb_mobile_rate", then runs the review routine on `host`; it ends with the host.
  void showRateUs(qv::Component& host);
  /// The review routine: requests a review flow, launches it, then waits a frame. An error at
  /// either step ends it without a message.
  qv::Routine showInAppRatingView();
  /// Opens the game's page in the store app.
  void redirectToApp();
  /// Opens the developer's page on the store.
  void OpenGooglePlay();
  /// The app's version text.
  std::string getBuildVersion() const;

  /// A photo share ended: calls currentBlock with true (done) or false (not done); other
  /// tasks are ignored.
  void taskDone(AppMacros::WuxTasks task, const std::string& info) override;
  void taskNotDone(AppMacros::WuxTasks task, const std::string& info) override;
};

}  // namespace Wux
