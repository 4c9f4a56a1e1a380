#include "platform/headless/native_recorder.h"

#include <utility>

#include "platform/services/native_run.h"
#include "platform/services/notifications_store.h"
#include "platform/trace.h"

namespace qv {

void RecordingNativeServices::shareText(const std::string& text) {
  trace::emit("share", {{"text", text}});
  records_.push_back({"share_text", text});
}

void RecordingNativeServices::shareFile(const std::string& path) {
  trace::emit("share", {{"file", path}});
  records_.push_back({"share_file", path});
}

void RecordingNativeServices::finish(const std::shared_ptr<NativeRequest>& request, bool error) {
  if (manualReview)
    pending_.push_back({request, error});
  else
    request->complete(error);
}

std::shared_ptr<ReviewFlowRequest> RecordingNativeServices::requestReviewFlow() {
  auto request = std::make_shared<ReviewFlowRequest>();
  if (!reviewRequestError) request->info.token = ++lastToken_;
  records_.push_back({"review_request", reviewRequestError ? "error" : "ok"});
  trace::emit("review", {{"action", std::string("request")}, {"error", reviewRequestError}});
  finish(request, reviewRequestError);
  return request;
}

std::shared_ptr<NativeRequest> RecordingNativeServices::launchReviewFlow(const ReviewInfo& info) {
  auto launch = std::make_shared<NativeRequest>();
  const bool error = reviewLaunchError || info.token == 0 || info.token != lastToken_;
  records_.push_back({"review_launch", error ? "error" : "ok"});
  trace::emit("review", {{"action", std::string("launch")}, {"error", error}});
  finish(launch, error);
  return launch;
}

bool RecordingNativeServices::completeReview() {
  if (pending_.empty()) return false;
  Pending p = std::move(pending_.front());
  pending_.erase(pending_.begin());
  p.request->complete(p.error);
  return true;
}

bool RecordingNativeServices::openCheckedUrl(const std::string& url) {
  records_.push_back({"url", url});
  return true;
}

std::vector<std::string> RecordingNativeServices::details(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& r : records_)
    if (r.kind == kind) out.push_back(r.detail);
  return out;
}

RecordingNativeServices& installRecordingNativeServices() {
  auto services = std::make_unique<RecordingNativeServices>();
  RecordingNativeServices& ref = *services;
  NativeServices::install(std::move(services));
  return ref;
}

std::unique_ptr<NativeRun> installHeadlessNativeServices(Engine& engine,
                                                         const std::optional<std::string>& launchIntent) {
  auto run = std::make_unique<NativeRun>(engine);
  installRecordingNativeServices();
  auto service = std::make_unique<StoredNotificationService>();
  StoredNotificationService& notifications = *service;
  NotificationService::install(std::move(service));
  notifications.deliverOverdue();
  if (launchIntent) notifications.launchWithIntentData(*launchIntent);
  run->addSystem<NotificationPump>();
  return run;
}

}  // namespace qv
