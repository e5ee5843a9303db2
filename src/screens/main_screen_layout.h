#pragma once
// MainScreenLayout: the main screen laid out for its shape. It watches the screen width for a rotation, fixes
// the render resolution and the camera's field of view, fits the canvas, sizes the tank's bounds, places the
// floor and the food line, works out the safe-area margins and places the header, then raises
// UIManager::OnScreenRotation for every panel that lays itself out.
#include "platform/engine/screen.h"
#include "platform/engine/task.h"

class UIManager;

class MainScreenLayout {
 public:
  explicit MainScreenLayout(UIManager& ui) : ui_(ui) {}

  static bool isIPad();
  // Portrait or landscape: the device's orientation, or the screen's shape when the device lies flat or
  // cannot tell.
  static ScreenOrientation getOrientation();
  // The render resolution: short side 640 pixels (960 on tablets), 30 Hz.
  static void SetRenderResolution();

  // The frame step's rotation check: a new width (a screen without size keeps its layout) sets isPortrait
  // and lays the screen out again one frame later.
  void CheckRotation();
  void UpdateView();  // recomputes the layout one frame later
  void UpdateFov();
  void UpdateFloorPosition();
  void CulcScreenSize();
  void UpdateHeaderPosition();
  // The layout now (UpdateView's work).
  void ApplyView();

  float screenScale = 1, canvasScale = 1;
  int prevWidth = 0;

 private:
  Task UpdateViewTask();

  UIManager& ui_;
};
