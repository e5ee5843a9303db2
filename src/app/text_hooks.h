#pragma once
// The texts that platform overlays (the video ad, the review prompt) take from the game's text tables, and
// the message that a link could not be opened.
void InstallTextHooks();
