// The three analytics services the game reports to: an app-events client, an event analytics
// client that must pass a dependency check before use, and a crash-reporting analytics client
// started with an API key. Events are bare names. Main thread, except where a call says "any
// thread".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// ---------------------------------------------------------------------------------------------
// App events

class AppEventsClient {
 public:
  virtual ~AppEventsClient() = default;
  virtual bool isInitialized() const = 0;
  /// Initialises the client; `onInitialized` runs on the main thread once it is ready (it may
  /// run before init returns).
  virtual void init(std::function<void()> onInitialized) = 0;
  /// Records that the app was activated (started or brought back).
  virtual void activateApp() = 0;
  /// Records an event without value or parameters.
  virtual void logAppEvent(std::string_view name) = 0;
};

// ---------------------------------------------------------------------------------------------
// Event analytics

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdateRequired,
  UnavailableOther,
};

/// "Available", "UnavailableMissing", ...
const char* dependencyStatusName(DependencyStatus status);

class EventAnalyticsClient {
 public:
  virtual ~EventAnalyticsClient() = default;
  /// Starts the dependency check. `done` runs once, on a worker thread, with the result; the
  /// client outlives every check it started (its destructor waits for them).
  virtual void checkDependencies(std::function<void(DependencyStatus)> done) = 0;
  /// Obtains the default app instance, initialising the client on first use. Any thread.
  virtual void initializeDefaultApp() = 0;
  /// Records an event without parameters.
  virtual void logEvent(std::string_view name) = 0;
};

// ---------------------------------------------------------------------------------------------
// Crash-reporting analytics

struct CrashAnalyticsOptions {
  enum class LogLevel { Verbose, Debug, Info, Warning, Error };
  bool crashReporting = false;
  /// The client's own diagnostics in the platform log (never the API key).
  bool logEnabled = false;
  LogLevel logLevel = LogLevel::Warning;
  bool messaging = false;
};

class CrashAnalyticsClient {
 public:
  virtual ~CrashAnalyticsClient() = default;
  /// Starts the client with its options and API key. The key is kept in memory only: it is
  /// never written to a file, the log or the trace. An empty key leaves the client stopped.
  virtual void start(const CrashAnalyticsOptions& options, std::string_view apiKey) = 0;
  virtual bool started() const = 0;
  /// Records an event without parameters.
  virtual void logEvent(std::string_view name) = 0;
};

/// Builds the process-wide crash-reporting client:
///   CrashAnalyticsBuilder().withCrashReporting(true).withLogLevel(...).build(key);
class CrashAnalyticsBuilder {
 public:
  CrashAnalyticsBuilder& withCrashReporting(bool on) { options_.crashReporting = on; return *this; }
  CrashAnalyticsBuilder& withLogEnabled(bool on) { options_.logEnabled = on; return *this; }
  CrashAnalyticsBuilder& withLogLevel(CrashAnalyticsOptions::LogLevel level) { options_.logLevel = level; return *this; }
  CrashAnalyticsBuilder& withMessaging(bool on) { options_.messaging = on; return *this; }
  /// Starts the process-wide client with these options and the key.
  void build(std::string_view apiKey) const;
  const CrashAnalyticsOptions& options() const { return options_; }

 private:
  CrashAnalyticsOptions options_;
};

// ---------------------------------------------------------------------------------------------
// The process-wide clients. Until the program installs its own, each is a client that drops
// everything (and whose dependency check answers UnavailableMissing).

AppEventsClient& appEventsClient();
EventAnalyticsClient& eventAnalyticsClient();
CrashAnalyticsClient& crashAnalyticsClient();
void installAppEventsClient(std::unique_ptr<AppEventsClient> client);
void installEventAnalyticsClient(std::unique_ptr<EventAnalyticsClient> client);
void installCrashAnalyticsClient(std::unique_ptr<CrashAnalyticsClient> client);

}  // namespace qv
