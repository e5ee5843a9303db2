#pragma once
// The reminder agent: `pondrel --reminder-agent --data-dir DIR`. Started detached when the game quits with a
// reminder waiting (and by the desktop's autostart after a log-in), it waits for the reminder's time, shows
// it once, records its id for the next start to withdraw, and exits; the notification's default action
// starts the game. A newer agent, the game's next start or SIGTERM end it.
#include <string>

int RunReminderAgent(const std::string& dataFolder);
