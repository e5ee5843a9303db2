#pragma once
// The desktop backends of the platform services, made for one run of the game: the notification service
// over D-Bus with its reminder agent.
#include "platform/sdk/reminder_agent.h"

void StartDesktopServices(bool headless);
void StopDesktopServices();
