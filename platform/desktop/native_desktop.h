// The native services on the desktop: share puts the text on the clipboard (SDL) and says so in
// a toast, a shared file is named in a toast, the review flow is a small rating dialog on the
// native alert, and URLs open through SDL in the desktop's handler.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/native_toast.h"
#include "platform/services/native_run.h"
#include "platform/native_services.h"

namespace qv {


class DesktopNativeServices final : public NativeServices {
 public:
  /// The toaster must outlive the services (NativeRun keeps both and drops the services first).
  explicit DesktopNativeServices(Toaster& toaster) : toaster_(toaster) {}

  void shareText(const std::string& text) override;
  void shareFile(const std::string& path) override;
  std::shared_ptr<ReviewFlowRequest> requestReviewFlow() override;
  std::shared_ptr<NativeRequest> launchReviewFlow(const ReviewInfo& info) override;

 protected:
  bool openCheckedUrl(const std::string& url) override;

 private:
  Toaster& toaster_;
  std::uint64_t lastToken_ = 0;
  // Shared with the dialog's buttons, which may outlive these services.
  std::shared_ptr<bool> dialogUp_ = std::make_shared<bool>(false);
};

/// Installs the desktop's services for this run: the stored notification service (what came
/// due while the game was closed goes to a toast; a due one in the foreground raises the
/// received event), the share sheet, review dialog and URL opener above. With `launchIntent`
/// the game starts as if the notification with that intent data had been tapped.
std::unique_ptr<NativeRun> installDesktopNativeServices(Engine& engine, const std::optional<std::string>& launchIntent);

}  // namespace qv
