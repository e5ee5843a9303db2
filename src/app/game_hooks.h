#pragma once
// The hooks through which lower game folders reach higher ones (the clock never includes the screens, the
// tank never includes the popup). Installed once at start, before the scene is built; tests install the
// same ones, so they run the game's own wiring.
void InstallGameHooks();
