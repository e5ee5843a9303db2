#pragma once
// FeedingInput: food from the player's finger and from automatic feeding. The frame step notes when the
// pointer went down; a release within a second over an uncovered tank (once the tutorial has reached
// feeding) drops a pellet 6.74 units in front of the camera under the finger, with a ripple on the canvas and
// the feeding sound. With automatic feeding on, a pellet falls into the tank every 5 seconds.
class UIManager;

class FeedingInput {
 public:
  explicit FeedingInput(UIManager& ui) : ui_(ui) {}

  void AutoFeed();
  // The press time: set by every pointer press this frame.
  void NotePress(double now);
  void TapToFeed();
  // Moves the last press time 2 s into the past, so the release of a button press never drops food.
  void PushPressBack();

  double prevTime = 0;       // real seconds of the last automatic feeding
  double mouseDownTime = 0;  // real seconds of the last pointer press

 private:
  UIManager& ui_;
};
