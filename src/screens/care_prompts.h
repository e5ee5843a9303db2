#pragma once
// CarePrompts: the status line (day, gold, size, cleanness, satiety) and the care prompt under it. The
// prompt asks for cleaning once the water is half dirty (from the cleaning phase of the tutorial on) and
// for feeding once the fish are below 51; the tutorial's hands point at the button while it is the phase's
// task.
#include <string>

#include "platform/engine/tween.h"

class UIManager;

class CarePrompts {
 public:
  explicit CarePrompts(UIManager& ui) : ui_(ui) {}

  // The frame step outside clock mode: the status line, then which prompt shows.
  void Step();
  // The status line for the current state (statusStr filled in); also returns cleanliness and satiety.
  std::string FormatStatus(int& cleanliness, int& satiety) const;
  void ShowPrompt(int pstatus);
  void HidePrompt();
  void UpdatePromptMessage();

  std::string statusStr;  // the status line's format in the current language
  bool showCleanupPrompt = false, showFeedPrompt = false;
  int promptStatus = 0;  // 0 none, 1 cleaning, 2 feeding
  bool promptShowed = false;
  TweenHandle promptTween;

 private:
  UIManager& ui_;
};
