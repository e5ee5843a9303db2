/*
 * Opens event logging once the SDK's dependency check succeeds. Initialize starts the check a
 * single time; a good answer raises available, which both Log overloads test, then sets the
 * language property and asks for the instance id, whose own answer stores it and sends it as a
 * property.
 */
#include "services/analytics_manager.h"

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "text/language_helper.h"

std::string AnalyticsManager::id() {
  // The loaded pointer keeps the string alive until it is copied, even if the SDK's thread stores
  // a new one meanwhile.
  return *_id.load(std::memory_order_acquire);
}

void AnalyticsManager::Reset() {
  LocalAnalytics::Get().WaitIdle();  // first: the SDK's last answers write these values
  inited = false;
  available = false;
  dependencyStatus = DependencyStatus::UnavailableOther;
  _id.store(std::make_shared<const std::string>());
}

void AnalyticsManager::Initialize() {
  if (inited) return;
  inited = true;
  // Read on the main thread: the answer below comes on the SDK's thread.
  const std::string language = LanguageHelper::GetLanguageCode();
  LocalAnalytics::Get().CheckAndFixDependenciesAsync(
      Application::persistentDataPath(), [language](DependencyStatus status) {
        dependencyStatus.store(status, std::memory_order_release);
        // A failed check leaves available false while inited stays true, so calling Initialize
        // again does not retry, and without a Reset no event is logged.
        if (status != DependencyStatus::Available) {
          Debug::LogError("Could not resolve all analytics dependencies: status " +
                          std::to_string(static_cast<int>(status)));
          return;
        }
        available.store(true, std::memory_order_release);
        LocalAnalytics& sdk = LocalAnalytics::Get();
        sdk.SetUserProperty("systemLanguage", language);
        sdk.GetAnalyticsInstanceIdAsync([](std::string instanceId) {
          _id.store(std::make_shared<const std::string>(instanceId), std::memory_order_release);
          LocalAnalytics::Get().SetUserProperty("id", instanceId);
        });
      });
}

void AnalyticsManager::Log(const std::string& eventName) {
  if (available.load(std::memory_order_acquire)) LocalAnalytics::Get().LogEvent(eventName);
}

void AnalyticsManager::Log(const std::string& eventName, const std::string& paramName, const std::string& paramStr) {
  if (available.load(std::memory_order_acquire)) LocalAnalytics::Get().LogEvent(eventName, paramName, paramStr);
}
