#pragma once
// Billboard: keeps its object turned towards the main camera.
#include "platform/engine/component.h"

class Billboard : public Component {
 protected:
  void Start() override;
  void Update() override;

 private:
  void Face();
};
