// The phone's services that lead out of the game: the share sheet, the store's in-app review
// flow, the URL opener, and what the app knows about itself (version, product name, cache
// folder). Main thread only. The native alert is in platform/native.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// ---------------------------------------------------------------------------------------------
// Requests that complete later

/// A request to the platform that completes later, on the main thread, with or without an error.
class NativeRequest {
 public:
  virtual ~NativeRequest() = default;
  bool isDone() const { return done_; }
  /// Meaningful once done.
  bool hasError() const { return error_; }
  /// The backend's side: finishes the request (once; later calls are ignored).
  void complete(bool error) {
    if (done_) return;
    error_ = error;
    done_ = true;
  }

 private:
  bool done_ = false;
  bool error_ = false;
};

/// What the store hands out for one review flow; only valid for launching that flow.
struct ReviewInfo {
  std::uint64_t token = 0;
};

/// The request for a review flow; its info is set when it completes without an error.
class ReviewFlowRequest : public NativeRequest {
 public:
  ReviewInfo info;
};

// ---------------------------------------------------------------------------------------------
// The services

class NativeServices {
 public:
  virtual ~NativeServices() = default;

  /// Opens the share sheet with a text (a link).
  virtual void shareText(const std::string& text) = 0;
  /// Opens the share sheet with a file attached.
  virtual void shareFile(const std::string& path) = 0;

  /// Asks the store for a review flow. Whether the player then rates is never told: a launched
  /// flow completes without an error either way.
  virtual std::shared_ptr<ReviewFlowRequest> requestReviewFlow() = 0;
  /// Shows the review flow the info was issued for.
  virtual std::shared_ptr<NativeRequest> launchReviewFlow(const ReviewInfo& info) = 0;

  /// Opens a URL in the app that handles it (mail, store, browser). Only mailto:, http:, https:
  /// and the store's market: links are opened; anything else is refused with a warning line and
  /// false. True when the URL was handed on (not that an app took it).
  bool openUrl(const std::string& url);

  /// The process-wide services: the installed ones, or on first use a stand-in that has no
  /// share sheet, whose review requests fail and which opens nothing.
  static NativeServices& instance();
  /// Puts services in place (a backend, a test double); resetAllSingletons() removes them.
  static void install(std::unique_ptr<NativeServices> services);
  static NativeServices* installed();

 protected:
  /// Opens a URL that passed the checks of openUrl.
  virtual bool openCheckedUrl(const std::string& url) = 0;
};

/// True when openUrl would hand the URL on; otherwise false with the reason.
bool isOpenableUrl(std::string_view url, std::string* reason = nullptr);

/// The in-app review client: requests and launches review flows on the process-wide services.
class ReviewClient {
 public:
  std::shared_ptr<ReviewFlowRequest> requestReviewFlow() { return NativeServices::instance().requestReviewFlow(); }
  std::shared_ptr<NativeRequest> launchReviewFlow(const ReviewInfo& info) {
    return NativeServices::instance().launchReviewFlow(info);
  }
};

// ---------------------------------------------------------------------------------------------
// The app itself

/// The setting with the app's version text.
inline constexpr const char* kAppVersionSetting = "app.version";
/// The setting with the product's display name.
inline constexpr const char* kProductNameSetting = "app.product_name";

/// The app's version text (the setting; "unknown" without one).
std::string appVersion();
/// The product's display name (the setting; "QOVLAN" without one).
std::string productName();
/// The app's temporary cache folder, `$XDG_CACHE_HOME/qovlan` (made when missing); the same
/// folder as temporaryCacheFolder() of platform/capture.h.
std::string appCacheFolder();

}  // namespace qv
