#pragma once
// UIManager: the main screen controller. Its shared flags are declared here first so that the services
// built before the main screen can already read and set them.
#include "platform/engine/component.h"

class UIManager : public Component {
 public:
  static inline UIManager* instance = nullptr;
  // Set by the growth check when a fish grew; the main screen announces it (and clears it).
  static inline bool showGlowSizeFlag = false;
  // Counts the main screen's start-up frames; the clock's first synchronisation waits for it.
  static inline int resolutionChanged = 0;
  // True once the main screen has finished its start-up sequence.
  static inline bool IsInited = false;
};
