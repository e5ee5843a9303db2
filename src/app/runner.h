#pragma once
// Running the game: headless (null renderer, scripted device) or in a window.
#include "app/options.h"

int RunHeadless(const LaunchOptions& options);
// Windowed play; the desktop backend provides it.
int RunWindowed(const LaunchOptions& options);
