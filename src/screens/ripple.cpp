/*
 * Plays a tap ring with two tweens of equal length, one for size and one for alpha; the end of the
 * fade destroys the object.
 */
#include "screens/ripple.h"

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

void Ripple::Start() {
  GameObject* self = gameObject();
  transform().localScale = Vector3(0.3f);
  Tween::Scale(self, Vector3(1), kDuration).SetEase(Ease::OutCubic);
  Ref<GameObject> target(self);
  Tween::Fade(self, 0, kDuration).SetEase(Ease::InQuad).OnComplete([target] {
    if (target) GameObject::Destroy(target.Get());
  });
}

Template Ripple::MakeTemplate() {
  Template t;
  t.name = "ripple";
  t.ui = true;
  t.build = [](GameObject& root) {
    auto* image = root.AddComponent<Image>();
    image->sprite = Sprite::Load("sprites/ripple.png");
    image->color = Color(1, 1, 1, 0.85f);
    // Otherwise the ring would take presses meant for what lies beneath it.
    image->raycastTarget = false;
    root.rectTransform()->sizeDelta = {260, 260};
    root.AddComponent<Ripple>();
  };
  return t;
}
