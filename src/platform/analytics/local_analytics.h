#pragma once
// LocalAnalytics: the analytics SDK, kept on this device. Events and user properties go as JSON lines to
// analytics.jsonl in the data folder, one object per line:
//   {"time":"2026-12-23T05:52:08.1230000Z","name":"ClickShop","param":"orientation","value":"portrait"}
//   {"time":"...","property":"systemLanguage","value":"ja"}
// The instance id is a random UUID kept in analytics_id in the same folder.
//
// The two asynchronous calls answer on the SDK's worker thread, in the order they were made. The SDK is
// safe to call from any thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/service.h"
#include "platform/threads/sdk_worker.h"

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};

class LocalAnalytics : public Service<LocalAnalytics, Layer::Analytics> {
 public:
  static constexpr const char* EVENTS_FILE = "analytics.jsonl";
  static constexpr const char* ID_FILE = "analytics_id";

  ~LocalAnalytics();

  // Checks that the data folder can take the event log; answers Available or UnavailableOther.
  void CheckAndFixDependenciesAsync(const std::string& dataFolder, std::function<void(DependencyStatus)> done);
  void LogEvent(const std::string& name);
  void LogEvent(const std::string& name, const std::string& paramName, const std::string& paramValue);
  void SetUserProperty(const std::string& name, const std::string& value);
  // The installation's id, made on first use. Empty if the data folder cannot keep it.
  void GetAnalyticsInstanceIdAsync(std::function<void(std::string)> done);

  // Waits until every queued answer has been given (tests, shutdown).
  void WaitIdle();
  // Tests: answer the dependency check with this status instead of checking.
  void ForceDependencyStatus(std::optional<DependencyStatus> status);
  // Waits for queued work, then forgets the data folder and any forced status (the static resets call it).
  void Reset();

  // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" from the system's random source.
  static std::string NewUuid();
  static bool IsUuid(const std::string& text);

 private:
  friend class Service<LocalAnalytics, Layer::Analytics>;  // makes the one instance
  LocalAnalytics() = default;
  void Post(std::function<void()> job);
  void Append(const std::string& line);

  std::mutex mutex_;    // guards folder_ and forced_
  std::string folder_;  // empty until a dependency check answered Available
  std::optional<DependencyStatus> forced_;
  SdkWorker worker_;  // last: destroyed first, after its jobs ran
};
