/*
 * Walks the children in sibling order with a running depth, pinning each top edge there.
 */
#include "platform/ui/vertical_layout_group.h"

#include "platform/engine/game_object.h"

void VerticalLayoutGroup::Arrange(RectTransform& self) const {
  GameObject* go = self.gameObject();
  float y = paddingTop;
  int placed = 0;
  for (int i = 0; i < go->childCount(); ++i) {
    GameObject* child = go->GetChild(i);
    RectTransform* rt = child->rectTransform();
    if (!rt || !child->activeSelf()) continue;
    if (placed++ > 0) y += spacing;
    rt->anchorMin = {controlWidth ? 0.f : rt->anchorMin.x, 1};
    rt->anchorMax = {controlWidth ? 1.f : rt->anchorMax.x, 1};
    rt->pivot.y = 1;
    if (controlWidth) {
      rt->pivot.x = 0.5f;
      rt->sizeDelta.x = -(paddingLeft + paddingRight);
      // With paddings 30 left and 10 right, the child is 40 narrower than its parent and its
      // centre moves 10 to the right.
      rt->anchoredPosition.x = (paddingLeft - paddingRight) * 0.5f;
    }
    rt->anchoredPosition.y = -y;
    // Scaled height, so a shrunken row takes up less space.
    y += rt->sizeDelta.y * rt->localScale.y;
  }
  if (fitHeight) {
    // Content is anchored by its top edge (both anchors at the same height) and grows downwards.
    self.sizeDelta.y = y + paddingBottom;
  }
}
