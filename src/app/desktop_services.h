#pragma once
// The desktop backends of the platform services, made for one run of the game: the notification service
// over D-Bus with its reminder agent.
#include <functional>

#include "platform/engine/app.h"
#include "platform/sdk/reminder_agent.h"

void StartDesktopServices(bool headless);
void StopDesktopServices();

// Brings the game up when the player chooses a shown reminder while it runs. A backend, so that it acts also
// while the game is paused in the background.
class ReminderChosenBackend : public AppBackend {
 public:
  explicit ReminderChosenBackend(std::function<void()> bringUp) : bringUp_(std::move(bringUp)) {}
  void BeginFrame() override;

 private:
  std::function<void()> bringUp_;
};
