#pragma once
// MainScreenStartUp: the main screen's start-up sequence. The first frame step only counts; the second
// starts the first time synchronisation, lays the screen out, recreates the owned fish two frames later with
// substrate, ornament and plant, checks the stored values, and then gives a returning player the stored clock
// mode (and the what's-new message after an update) or a new player the instruction message and the
// first-fish chooser; then the remote settings, music and water sound.
#include "platform/engine/task.h"

class UIManager;

class MainScreenStartUp {
 public:
  explicit MainScreenStartUp(UIManager& ui) : ui_(ui) {}

  // The frame step's start-up: counts the frames in UIManager::resolutionChanged, runs on the second.
  void Step();
  void RestoreAllFish();

 private:
  void RunStartUp();
  void CheckStoredValues();
  void ShowFirstFishChooser();
  Task RestoreAllFishTask();

  UIManager& ui_;
};
