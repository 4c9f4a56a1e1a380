#include "platform/desktop/analytics_files.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace qv {
namespace {

std::string utcNowText() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string eventFields(std::string_view name) { return "\"event\":" + quoted(name); }

std::string inDir(const std::string& dir, const char* file) { return (std::filesystem::path(dir) / file).string(); }

const char* logLevelText(CrashAnalyticsOptions::LogLevel level) {
  switch (level) {
    case CrashAnalyticsOptions::LogLevel::Verbose: return "verbose";
    case CrashAnalyticsOptions::LogLevel::Debug: return "debug";
    case CrashAnalyticsOptions::LogLevel::Info: return "info";
    case CrashAnalyticsOptions::LogLevel::Warning: return "warning";
    case CrashAnalyticsOptions::LogLevel::Error: return "error";
  }
  return "warning";
}

const char* onOff(bool on) { return on ? "on" : "off"; }

}  // namespace

// ---------------------------------------------------------------------------------------------

AnalyticsLineFile::~AnalyticsLineFile() {
  if (file_) std::fclose(file_);
}

void AnalyticsLineFile::append(const std::string& fields) {
  std::lock_guard lock(mutex_);
  if (!file_ && !failed_) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) {
      failed_ = true;
      logWarning("Analytics: cannot write " + path_ + "; its events are dropped");
    }
  }
  if (!file_) return;
  std::string line = "{\"time\":\"" + utcNowText() + "\"";
  if (!fields.empty()) line += "," + fields;
  line += "}\n";
  std::fputs(line.c_str(), file_);
  std::fflush(file_);
}

// ---------------------------------------------------------------------------------------------

FileAppEventsClient::FileAppEventsClient(const std::string& dataDir)
    : file_(inDir(dataDir, "analytics_app_events.jsonl")) {}

void FileAppEventsClient::init(std::function<void()> onInitialized) {
  initialized_ = true;
  file_.append("\"initialized\":true");
  if (onInitialized) onInitialized();
}

void FileAppEventsClient::activateApp() { file_.append("\"activated\":true"); }

void FileAppEventsClient::logAppEvent(std::string_view name) { file_.append(eventFields(name)); }

// ---------------------------------------------------------------------------------------------

FileEventAnalyticsClient::FileEventAnalyticsClient(const std::string& dataDir)
    : dataDir_(dataDir), file_(inDir(dataDir, "analytics_events.jsonl")) {}

FileEventAnalyticsClient::~FileEventAnalyticsClient() {
  if (check_.joinable()) check_.join();
}

void FileEventAnalyticsClient::checkDependencies(std::function<void(DependencyStatus)> done) {
  if (check_.joinable()) check_.join();  // a check that is still running ends first
  check_ = std::thread([dir = dataDir_, done = std::move(done)] {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    DependencyStatus status =
        ::access(dir.c_str(), W_OK) == 0 ? DependencyStatus::Available : DependencyStatus::UnavailablePermission;
    if (done) done(status);
  });
}

void FileEventAnalyticsClient::initializeDefaultApp() {
  if (!initialized_.exchange(true)) file_.append("\"initialized\":true");
}

void FileEventAnalyticsClient::logEvent(std::string_view name) { file_.append(eventFields(name)); }

// ---------------------------------------------------------------------------------------------

FileCrashAnalyticsClient::FileCrashAnalyticsClient(const std::string& dataDir)
    : file_(inDir(dataDir, "analytics_crash.jsonl")) {}

void FileCrashAnalyticsClient::start(const CrashAnalyticsOptions& options, std::string_view apiKey) {
  if (apiKey.empty()) {
    logWarning("Crash analytics: no API key is set; the client stays stopped");
    return;
  }
  // The key itself goes nowhere: only the fact that one was given.
  started_ = true;
  file_.append(std::string("\"started\":true,\"crash_reporting\":") + (options.crashReporting ? "true" : "false") +
               ",\"messaging\":" + (options.messaging ? "true" : "false") + ",\"log_level\":\"" +
               logLevelText(options.logLevel) + "\"");
  if (options.logEnabled && options.logLevel <= CrashAnalyticsOptions::LogLevel::Info)
    logDebug(std::string("Crash analytics: started (crash reporting ") + onOff(options.crashReporting) +
             ", messaging " + onOff(options.messaging) + ")");
}

void FileCrashAnalyticsClient::logEvent(std::string_view name) {
  if (started_) file_.append(eventFields(name));
}

// ---------------------------------------------------------------------------------------------

void installDesktopAnalytics(const std::string& dataDir) {
  installAppEventsClient(std::make_unique<FileAppEventsClient>(dataDir));
  installEventAnalyticsClient(std::make_unique<FileEventAnalyticsClient>(dataDir));
  installCrashAnalyticsClient(std::make_unique<FileCrashAnalyticsClient>(dataDir));
}

}  // namespace qv
