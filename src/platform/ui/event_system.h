#pragma once
// EventSystem: turns the frame's pointer, wheel and typing into UI events, once per frame (the first canvas
// to update runs it). Hit testing is in drawing order: the top-most raycast target under the pointer wins,
// across canvases from the highest sortingOrder down; the press then goes to the first press handler from
// that object up (a button or an input field) and a drag or the wheel to the first scroll view.
#include <string>

#include "platform/engine/math.h"

class Canvas;
class GameObject;
class InputField;

class EventSystem {
 public:
  // Forgets presses, drags and the focused field (tests).
  static void Reset();
  static void ProcessFrame();
  // The top-most object under a point in render pixels that takes hits, or nullptr.
  static GameObject* Raycast(Vector2 renderPixels);
  static bool IsPointerOverUI();
  // Where an element's centre is on screen (render pixels); false if it is not on an active canvas.
  static bool ScreenPoint(const GameObject& element, Vector2& renderPixels);
  // A tap at the centre of the active element at `path` ("Canvas/menu/cleanup", or relative to any
  // canvas: "menu/cleanup"), fed to Input; the input script's "click" uses it during the device's frame start.
  // False when there is no such active element. The tap goes through Input, so it must be fed while the
  // frame's input is collected: a test schedules it on the scripted device (an event of kind "click"), not
  // between two frames, where the next frame start would drop the press.
  static bool Click(const std::string& path);
  // By full path first, then by the end of a path ("btnOK", "content/Button3"): the top-most active element
  // whose path ends with it.
  static GameObject* FindElement(const std::string& path);
  static GameObject* FindElementBySuffix(const std::string& suffix);
  // Makes Click the scripted device's click handler (done when the first canvas wakes).
  static void InstallClickHandler();

  static InputField* focused();
  static void SetFocus(InputField* field);
  // Pointer travel (render pixels) after which a press over a scroll view becomes a drag.
  static float dragThreshold();
};
