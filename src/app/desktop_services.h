#pragma once
// The desktop backends of the platform services, made for one run of the game: the notification service
// over D-Bus with its reminder agent.
#include <functional>

#include "platform/engine/app.h"
#include "platform/notify/reminder_agent.h"

// `automated`: a headless, scripted or timed run, which leaves no reminder agent and no autostart entry behind
// unless notifications.agent asks for one.
void StartDesktopServices(bool automated);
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
