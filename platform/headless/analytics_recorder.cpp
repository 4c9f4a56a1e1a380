#include "platform/headless/analytics_recorder.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/singleton.h"

namespace qv {
namespace {

using Client = AnalyticsRecorder::Client;

class RecordingAppEventsClient final : public AppEventsClient {
 public:
  explicit RecordingAppEventsClient(AnalyticsRecorder& recorder) : recorder_(recorder) {}
  bool isInitialized() const override { return initialized_; }
  void init(std::function<void()> onInitialized) override {
    initialized_ = true;
    recorder_.add(Client::AppEvents, "init");
    if (onInitialized) onInitialized();
  }
  void activateApp() override { recorder_.add(Client::AppEvents, "activate"); }
  void logAppEvent(std::string_view name) override { recorder_.add(Client::AppEvents, "event", std::string(name)); }

 private:
  AnalyticsRecorder& recorder_;
  bool initialized_ = false;
};

class RecordingEventAnalyticsClient final : public EventAnalyticsClient {
 public:
  explicit RecordingEventAnalyticsClient(AnalyticsRecorder& recorder) : recorder_(recorder) {}
  void checkDependencies(std::function<void(DependencyStatus)> done) override {
    if (recorder_.checkMode() == AnalyticsRecorder::CheckMode::Manual) {
      recorder_.setPendingCheck(std::move(done));
      return;
    }
    std::thread worker([this, &done] {
      recorder_.add(Client::EventAnalytics, "check", dependencyStatusName(DependencyStatus::Available));
      if (done) done(DependencyStatus::Available);
    });
    worker.join();
  }
  void initializeDefaultApp() override { recorder_.add(Client::EventAnalytics, "default_app"); }
  void logEvent(std::string_view name) override { recorder_.add(Client::EventAnalytics, "event", std::string(name)); }

 private:
  AnalyticsRecorder& recorder_;
};

class RecordingCrashAnalyticsClient final : public CrashAnalyticsClient {
 public:
  explicit RecordingCrashAnalyticsClient(AnalyticsRecorder& recorder) : recorder_(recorder) {}
  void start(const CrashAnalyticsOptions& options, std::string_view apiKey) override {
    if (apiKey.empty()) return;
    started_ = true;
    // The options, never the key.
    std::string detail = std::string("crash_reporting=") + (options.crashReporting ? "on" : "off") +
                         " log=" + (options.logEnabled ? "on" : "off") +
                         " level=" + std::to_string(static_cast<int>(options.logLevel)) +
                         " messaging=" + (options.messaging ? "on" : "off");
    recorder_.add(Client::CrashAnalytics, "start", std::move(detail));
  }
  bool started() const override { return started_; }
  void logEvent(std::string_view name) override {
    if (started_) recorder_.add(Client::CrashAnalytics, "event", std::string(name));
  }

 private:
  AnalyticsRecorder& recorder_;
  bool started_ = false;
};

}  // namespace

std::vector<AnalyticsRecorder::Record> AnalyticsRecorder::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> AnalyticsRecorder::events(Client client) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Record& r : records_)
    if (r.client == client && r.action == "event") out.push_back(r.detail);
  return out;
}

size_t AnalyticsRecorder::count(Client client, const std::string& action) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) {
    return r.client == client && r.action == action;
  }));
}

void AnalyticsRecorder::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

bool AnalyticsRecorder::completeDependencyCheck(DependencyStatus status) {
  std::function<void(DependencyStatus)> done;
  {
    std::lock_guard lock(mutex_);
    if (!pendingCheck_) return false;
    done = std::exchange(pendingCheck_, nullptr);
  }
  std::thread worker([this, status, &done] {
    add(Client::EventAnalytics, "check", dependencyStatusName(status));
    done(status);
  });
  worker.join();
  return true;
}

bool AnalyticsRecorder::dependencyCheckPending() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(pendingCheck_);
}

void AnalyticsRecorder::add(Client client, std::string action, std::string detail) {
  std::lock_guard lock(mutex_);
  records_.push_back({client, std::move(action), std::move(detail)});
}

void AnalyticsRecorder::setPendingCheck(std::function<void(DependencyStatus)> done) {
  std::lock_guard lock(mutex_);
  pendingCheck_ = done ? std::move(done) : [](DependencyStatus) {};
}

AnalyticsRecorder& installHeadlessAnalytics(AnalyticsRecorder::CheckMode mode) {
  AnalyticsRecorder& recorder = Singleton<AnalyticsRecorder>::emplace(mode);
  installAppEventsClient(std::make_unique<RecordingAppEventsClient>(recorder));
  installEventAnalyticsClient(std::make_unique<RecordingEventAnalyticsClient>(recorder));
  installCrashAnalyticsClient(std::make_unique<RecordingCrashAnalyticsClient>(recorder));
  return recorder;
}

}  // namespace qv
