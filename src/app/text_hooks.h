#pragma once
// The texts that platform overlays (the video ad, the review prompt) take from the game's text tables.
void InstallTextHooks();
