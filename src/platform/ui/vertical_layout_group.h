#pragma once
// VerticalLayoutGroup: stacks the active children top to bottom (each keeps its own height), stretches them
// to the width between the paddings, and with `fitHeight` sets its own height to hold them all (the content
// of a scroll list).
#include "platform/engine/component.h"

class RectTransform;

class VerticalLayoutGroup : public Component {
 public:
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float spacing = 0;
  bool controlWidth = true;
  bool fitHeight = true;

  // Called by the canvas layout before the object's own rect is computed.
  void Arrange(RectTransform& self) const;
};
