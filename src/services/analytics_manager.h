#pragma once
// AnalyticsManager: named events with at most one text parameter, and two user properties, sent to the
// analytics SDK once its dependency check has answered "available". Events before that are dropped.
// The SDK answers on its own thread; `available`, `id` and the status are atomics it writes there.
#include <atomic>
#include <memory>
#include <string>

#include "core/static_reset.h"
#include "platform/engine/singleton_component.h"
#include "platform/analytics/local_analytics.h"

class AnalyticsManager : public SingletonComponent<AnalyticsManager> {
 public:
  static inline bool inited = false;
  static inline std::atomic<bool> available{false};
  static inline std::atomic<DependencyStatus> dependencyStatus{DependencyStatus::UnavailableOther};

  // The analytics instance id of this installation; empty until the SDK has given it.
  static std::string id();

  void Initialize();
  // The statics as at start; waits for the SDK's queued work (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Services, &Reset};
  static void Log(const std::string& eventName);
  static void Log(const std::string& eventName, const std::string& paramName, const std::string& paramStr);

 private:
  static inline std::atomic<std::shared_ptr<const std::string>> _id{std::make_shared<const std::string>()};
};
