// The native services of headless runs and tests: nothing leaves the process; every share,
// review flow and opened URL is recorded, and review flows end as the test decides.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/native_run.h"
#include "platform/native_services.h"

namespace qv {

class RecordingNativeServices final : public NativeServices {
 public:
  struct Record {
    /// "share_text", "share_file", "review_request", "review_launch" or "url".
    std::string kind;
    std::string detail;  // the text, the path or the URL; "error" or "ok" for review steps
    bool operator==(const Record&) const = default;
  };

  /// How review requests end: at once with these errors, or (manual) when completeReview runs.
  bool reviewRequestError = false;
  bool reviewLaunchError = false;
  bool manualReview = false;

  void shareText(const std::string& text) override;
  void shareFile(const std::string& path) override;
  std::shared_ptr<ReviewFlowRequest> requestReviewFlow() override;
  std::shared_ptr<NativeRequest> launchReviewFlow(const ReviewInfo& info) override;

  const std::vector<Record>& records() const { return records_; }
  /// The details of the records of one kind, oldest first.
  std::vector<std::string> details(const std::string& kind) const;
  /// Manual mode: completes the oldest pending review step with the configured error flag;
  /// false when none waits.
  bool completeReview();
  size_t pendingReviews() const { return pending_.size(); }

 protected:
  bool openCheckedUrl(const std::string& url) override;

 private:
  struct Pending {
    std::shared_ptr<NativeRequest> request;
    bool error;
  };
  void finish(const std::shared_ptr<NativeRequest>& request, bool error);

  std::vector<Record> records_;
  std::vector<Pending> pending_;
  std::uint64_t lastToken_ = 0;
};

/// Makes a RecordingNativeServices the process-wide services and returns it.
RecordingNativeServices& installRecordingNativeServices();

/// Installs the services of a headless run: recording native services and the stored
/// notification service (what came due while the game was closed is listed in the log and the
/// trace). With `launchIntent` the game starts as if the notification with that intent data
/// had been tapped.
std::unique_ptr<NativeRun> installHeadlessNativeServices(Engine& engine,
                                                         const std::optional<std::string>& launchIntent);

}  // namespace qv
