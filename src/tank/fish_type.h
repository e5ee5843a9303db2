#pragma once
// FishType: the fish body's look and size, a component on every swimming fish. The growth rules hold a
// fish's scene object and resize it through UpdateScale.
#include "platform/engine/component.h"

class FishType : public Component {
 public:
  // Body scale: 1 is the basic size of 40 mm.
  void UpdateScale(float scale);
  float scale() const { return _scale; }

 private:
  float _scale = 1;
};
