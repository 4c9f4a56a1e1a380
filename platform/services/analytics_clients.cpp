/*
 * Keeps one process-wide client for each kind of analytics, held in the Singleton slot of its
 * interface. An accessor fills an empty slot with a default that sends nothing, so callers get a
 * usable reference without checking for null. Installing a backend puts it in the same slot, where
 * later accessor calls find it. The crash builder goes through its accessor too, so options built
 * before a backend is installed reach the default, which drops them.
 */
#include <thread>
#include <utility>

#include "platform/analytics.h"
#include "platform/singleton.h"

namespace qv {
namespace {

class NullAppEventsClient final : public AppEventsClient {
 public:
  bool isInitialized() const override { return initialized_; }
  void init(std::function<void()> onInitialized) override {
    // Set before the callback, which runs inside this call and may already ask isInitialized().
    initialized_ = true;
    if (onInitialized) onInitialized();
  }
  void activateApp() override {}
  void logAppEvent(std::string_view) override {}

 private:
  bool initialized_ = false;
};

class NullEventAnalyticsClient final : public EventAnalyticsClient {
 public:
  ~NullEventAnalyticsClient() override {
    // Destroying a joinable std::thread ends the process, so destruction waits until the last
    // callback has returned.
    if (check_.joinable()) check_.join();
  }
  void checkDependencies(std::function<void(DependencyStatus)> done) override {
    // Assigning over a joinable thread would terminate too, so a second check first waits for the
    // earlier one to finish.
    if (check_.joinable()) check_.join();
    // The answer comes on another thread, so done must not count on running on the caller's.
    check_ = std::thread([done = std::move(done)] {
      if (done) done(DependencyStatus::UnavailableMissing);
    });
  }
  void initializeDefaultApp() override {}
  void logEvent(std::string_view) override {}

 private:
  std::thread check_;
};

class NullCrashAnalyticsClient final : public CrashAnalyticsClient {
 public:
  void start(const CrashAnalyticsOptions&, std::string_view) override {}
  // Stays false even after start(), which ignores its options.
  bool started() const override { return false; }
  void logEvent(std::string_view) override {}
};

template <class Base, class Default>
Base& installedOr() {
  if (!Singleton<Base>::hasValue()) Singleton<Base>::template emplace<Default>();
  return *Singleton<Base>::get();
}

}  // namespace

const char* dependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; with no default
  // label, a compiler can still warn about an enumerator left out above.
  return "UnavailableOther";
}

void CrashAnalyticsBuilder::build(std::string_view apiKey) const { crashAnalyticsClient().start(options_, apiKey); }

AppEventsClient& appEventsClient() { return installedOr<AppEventsClient, NullAppEventsClient>(); }
EventAnalyticsClient& eventAnalyticsClient() { return installedOr<EventAnalyticsClient, NullEventAnalyticsClient>(); }
CrashAnalyticsClient& crashAnalyticsClient() { return installedOr<CrashAnalyticsClient, NullCrashAnalyticsClient>(); }

void installAppEventsClient(std::unique_ptr<AppEventsClient> client) {
  Singleton<AppEventsClient>::set(std::move(client));
}
void installEventAnalyticsClient(std::unique_ptr<EventAnalyticsClient> client) {
  Singleton<EventAnalyticsClient>::set(std::move(client));
}
void installCrashAnalyticsClient(std::unique_ptr<CrashAnalyticsClient> client) {
  Singleton<CrashAnalyticsClient>::set(std::move(client));
}

}  // namespace qv
