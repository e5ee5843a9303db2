#pragma once
// ComponentWithInit: a component whose Init() runs once, at the first InitIfNeeded(), which also keeps its
// object alive across scene loads.
#include "platform/engine/game_object.h"

class ComponentWithInit : public Component {
 public:
  void InitIfNeeded() {
    if (_isInitialized) return;
    gameObject()->DontDestroyOnLoad();
    Init();
    _isInitialized = true;
  }
  bool isInitialized() const { return _isInitialized; }

 protected:
  virtual void Init() {}
  bool _isInitialized = false;
};
