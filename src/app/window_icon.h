#pragma once
// The game's own icon on its window (taskbars and window lists), from the generated hicolor icon.
class SdlDevice;

void ApplyWindowIcon(SdlDevice& device);
