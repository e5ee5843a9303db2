/*
 * Starts both tweens together with equal durations; the fade's completion then destroys the whole
 * object.
 */
#include "tank/ripple.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/tween.h"

void Ripple::Start() {
  GameObject* go = gameObject();
  Tween::Scale(go, Vector3(1), 0.5f);
  Tween::Fade(go, 0, 0.5f).OnComplete([go] { GameObject::Destroy(go); });
}
