#pragma once
// GoldCounter: the gold line counts up (or down) to the balance, a 45th of the difference per frame, and
// holds still while a popup, the shop, the settings screen or a video covers the tank. In the same step the
// growth that the growth check noted (UIManager::showGlowSizeFlag) is announced.
class UIManager;

class GoldCounter {
 public:
  explicit GoldCounter(UIManager& ui) : ui_(ui) {}

  void Step();

 private:
  UIManager& ui_;
};
