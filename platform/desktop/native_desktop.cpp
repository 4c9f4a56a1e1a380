#include "platform/desktop/native_desktop.h"

#include <SDL.h>

#include <filesystem>

#include "platform/services/native_run.h"
#include "platform/services/notifications_store.h"
#include "platform/log.h"
#include "platform/native.h"
#include "platform/trace.h"

namespace qv {

void DesktopNativeServices::shareText(const std::string& text) {
  trace::emit("share", {{"text", text}});
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    logWarning(std::string("Share: cannot copy to the clipboard: ") + SDL_GetError());
    toaster_.show("Could not copy to the clipboard: " + text);
    return;
  }
  toaster_.show("Copied to the clipboard: " + text);
}

void DesktopNativeServices::shareFile(const std::string& path) {
  trace::emit("share", {{"file", path}});
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    logWarning("Share: there is no file " + path);
    toaster_.show("Nothing to share: " + path + " is missing");
    return;
  }
  toaster_.show("Ready to share: " + path);
}

std::shared_ptr<ReviewFlowRequest> DesktopNativeServices::requestReviewFlow() {
  auto request = std::make_shared<ReviewFlowRequest>();
  request->info.token = ++lastToken_;
  request->complete(false);
  trace::emit("review", {{"action", std::string("request")}, {"error", false}});
  return request;
}

std::shared_ptr<NativeRequest> DesktopNativeServices::launchReviewFlow(const ReviewInfo& info) {
  auto launch = std::make_shared<NativeRequest>();
  // Each info launches one flow, and only one dialog shows at a time, as the store has it.
  if (info.token == 0 || info.token != lastToken_ || *dialogUp_) {
    trace::emit("review", {{"action", std::string("launch")}, {"error", true}});
    launch->complete(true);
    return launch;
  }
  lastToken_ = 0;
  *dialogUp_ = true;
  trace::emit("review", {{"action", std::string("launch")}, {"error", false}});
  auto finish = [dialogUp = dialogUp_, launch](const char* outcome) {
    *dialogUp = false;
    trace::emit("review", {{"action", std::string(outcome)}});
    // The store never tells the app whether the player rated.
    launch->complete(false);
  };
  NativeAlert::instance().show("Rate " + productName(), "Enjoying the game? Rate it with five stars.", "Rate 5 stars",
                               "Not now", [finish] { finish("rated"); }, [finish] { finish("dismissed"); });
  return launch;
}

bool DesktopNativeServices::openCheckedUrl(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    logWarning(std::string("Cannot open the link: ") + SDL_GetError());
    return false;
  }
  return true;
}

std::unique_ptr<NativeRun> installDesktopNativeServices(Engine& engine, const std::optional<std::string>& launchIntent) {
  auto run = std::make_unique<NativeRun>(engine);
  Toaster& toaster = run->addSystem<Toaster>();
  run->setToaster([&toaster](const std::string& text) { toaster.show(text); });
  NativeServices::install(std::make_unique<DesktopNativeServices>(toaster));

  auto service = std::make_unique<StoredNotificationService>();
  StoredNotificationService& notifications = *service;
  NotificationService::install(std::move(service));
  notifications.setPresenter([&toaster](const std::vector<NotificationIntent>& shown,
                                        StoredNotificationService::Delivery how) {
    if (how == StoredNotificationService::Delivery::InBackground) return;  // nobody sees the game
    std::string text = how == StoredNotificationService::Delivery::WhileAway ? "While you were away:" : "";
    constexpr size_t kListed = 3;
    for (size_t i = 0; i < shown.size() && i < kListed; ++i)
      text += (text.empty() ? "" : "\n") + shown[i].notification.title + " " + shown[i].notification.text;
    if (shown.size() > kListed) text += "\n... and " + std::to_string(shown.size() - kListed) + " more";
    toaster.show(text);
  });
  notifications.deliverOverdue();
  if (launchIntent) notifications.launchWithIntentData(*launchIntent);
  run->addSystem<NotificationPump>();
  return run;
}

}  // namespace qv
