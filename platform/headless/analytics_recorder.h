// Headless analytics: the three clients write what they get into one recorder that tests read.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics.h"

namespace qv {

class AnalyticsRecorder {
 public:
  enum class Client { AppEvents, EventAnalytics, CrashAnalytics };
  enum class CheckMode {
    /// A dependency check completes with `Available` on a worker thread before it returns, so
    /// headless runs are repeatable.
    Immediate,
    /// A check waits until completeDependencyCheck() (tests).
    Manual,
  };

  struct Record {
    Client client;
    /// "event", "init", "activate", "default_app", "start" or "check".
    std::string action;
    /// The event name, the dependency status name, or the start options; never an API key.
    std::string detail;
    bool operator==(const Record&) const = default;
  };

  explicit AnalyticsRecorder(CheckMode mode = CheckMode::Immediate) : mode_(mode) {}

  CheckMode checkMode() const { return mode_; }
  /// Everything recorded so far, oldest first.
  std::vector<Record> records() const;
  /// The names of the events one client got, oldest first.
  std::vector<std::string> events(Client client) const;
  /// How many records of `action` one client has.
  size_t count(Client client, const std::string& action) const;
  void clear();

  /// Runs the pending dependency check's completion on a worker thread with `status` and waits
  /// for it; false when no check is pending.
  bool completeDependencyCheck(DependencyStatus status);
  bool dependencyCheckPending() const;

  // Client side ---------------------------------------------------------------------------
  void add(Client client, std::string action, std::string detail = {});
  void setPendingCheck(std::function<void(DependencyStatus)> done);

 private:
  mutable std::mutex mutex_;  // the check's worker records too
  CheckMode mode_;
  std::vector<Record> records_;
  std::function<void(DependencyStatus)> pendingCheck_;
};

/// Installs recording clients as the process-wide analytics clients and returns their recorder,
/// which lives until resetAllSingletons().
AnalyticsRecorder& installHeadlessAnalytics(AnalyticsRecorder::CheckMode mode = AnalyticsRecorder::CheckMode::Immediate);

}  // namespace qv
