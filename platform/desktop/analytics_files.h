// The desktop's analytics clients: each appends its events as JSON lines to its own file in
// the data folder, so a player or a developer can see what would have been reported.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/analytics.h"
#include "platform/kvstore.h"

namespace qv {

/// One JSON line per record, appended and flushed at once; safe from any thread.
class AnalyticsLineFile {
 public:
  explicit AnalyticsLineFile(std::string path) : path_(std::move(path)) {}
  ~AnalyticsLineFile();
  AnalyticsLineFile(const AnalyticsLineFile&) = delete;
  AnalyticsLineFile& operator=(const AnalyticsLineFile&) = delete;

  /// Appends `{"time":..., <fields>}`; `fields` is the inside of a JSON object ("" for none).
  void append(const std::string& fields);
  const std::string& path() const { return path_; }

 private:
  std::mutex mutex_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;  // reported once, then quiet
};

/// Writes "analytics_app_events.jsonl".
class FileAppEventsClient final : public AppEventsClient {
 public:
  explicit FileAppEventsClient(const std::string& dataDir);
  bool isInitialized() const override { return initialized_; }
  void init(std::function<void()> onInitialized) override;
  void activateApp() override;
  void logAppEvent(std::string_view name) override;

 private:
  AnalyticsLineFile file_;
  bool initialized_ = false;
};

/// Writes "analytics_events.jsonl". Its dependency check runs on a worker thread and answers
/// Available when the data folder is writable.
class FileEventAnalyticsClient final : public EventAnalyticsClient {
 public:
  explicit FileEventAnalyticsClient(const std::string& dataDir);
  ~FileEventAnalyticsClient() override;
  void checkDependencies(std::function<void(DependencyStatus)> done) override;
  void initializeDefaultApp() override;
  void logEvent(std::string_view name) override;

 private:
  std::string dataDir_;
  AnalyticsLineFile file_;
  std::atomic<bool> initialized_{false};
  std::thread check_;
};

/// Writes "analytics_crash.jsonl": its start (options only) and its events once started.
class FileCrashAnalyticsClient final : public CrashAnalyticsClient {
 public:
  explicit FileCrashAnalyticsClient(const std::string& dataDir);
  void start(const CrashAnalyticsOptions& options, std::string_view apiKey) override;
  bool started() const override { return started_; }
  void logEvent(std::string_view name) override;

 private:
  AnalyticsLineFile file_;
  bool started_ = false;
};

/// Installs the three file clients, writing into `dataDir`, as the process-wide clients.
void installDesktopAnalytics(const std::string& dataDir = defaultDataDir());

}  // namespace qv
