#pragma once
// UIManager: the main screen controller. Its shared flags are declared here first so that the services
// built before the main screen can already read and set them.
#include "platform/engine/component.h"

class UIManager : public Component {
 public:
  static inline UIManager* instance = nullptr;
  // Growth in millimetres to announce, set by the growth check when a fish grew; the main screen announces it
  // and sets it back to 0.
  static inline float showGlowSizeFlag = 0;
  // Start-up frame counter: 0 at load, 1 after the first frame step; the second frame step runs the start-up
  // sequence and leaves it at 2. Never reset.
  static inline int resolutionChanged = 0;
  // True once the start-up sequence has run.
  static bool IsInited() { return resolutionChanged > 1; }

 protected:
  void Awake() override { instance = this; }
  void Update() override;
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

 private:
  void RunStartUp();
};
