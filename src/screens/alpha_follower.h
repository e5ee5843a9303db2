#pragma once
// AlphaFollower: a backing panel that follows a graphic: its opacity is a multiple of the graphic's (none
// while the graphic is hidden) and its rect is the graphic's rect, so a band behind a text line fades and
// moves with the line. Put it before the graphic among their siblings, so it is drawn behind.
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/ui/graphic.h"

class AlphaFollower : public Component {
 public:
  Ref<Graphic> source;
  float baseAlpha = -1;  // the panel's own alpha at full source opacity; taken at wake-up when negative

 protected:
  void Awake() override {
    if (auto* g = GetComponent<Graphic>(); g && baseAlpha < 0) baseAlpha = g->color.a;
  }
  void LateUpdate() override {
    Graphic* g = GetComponent<Graphic>();
    Graphic* src = source.Get();
    if (!g) return;
    const bool shown = src && src->gameObject()->activeInHierarchy();
    g->color.a = shown ? baseAlpha * src->color.a : 0;
    RectTransform* to = rectTransform();
    RectTransform* from = src ? src->rectTransform() : nullptr;
    if (!to || !from) return;
    to->SetAnchors(from->anchorMin, from->anchorMax);
    to->pivot = from->pivot;
    to->anchoredPosition = from->anchoredPosition;
    to->sizeDelta = from->sizeDelta + Vector2(20, -10);
  }
};
