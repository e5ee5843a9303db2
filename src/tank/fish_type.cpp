/*
 * Gives one fish the materials of its kind and sizes its armature and two capsules from
 * measurements remembered on first use. SetFishType and UpdateScale both begin with Capture, so
 * neither depends on Awake having run. Colouring ends in UpdateScale, which also renews the
 * trigger contacts.
 */
#include "tank/fish_type.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

void FishType::Awake() {
  Capture();
}

// Runs once only: measuring again after a resize would take scaled sizes for the defaults, and
// scale 2 followed by 3 would give 6.
void FishType::Capture() {
  if (captured_) return;
  captured_ = true;
  if (!armatureTrans)
    if (GameObject* a = gameObject()->FindChild("Armature")) armatureTrans = &a->transform();
  if (armatureTrans) defaultLocalScale = armatureTrans->localScale;
  if (!cc) cc = GetComponent<CapsuleCollider>();
  if (!sbcc)
    if (GameObject* s = gameObject()->FindChild("SeparationBound")) sbcc = s->GetComponent<CapsuleCollider>();
  if (CapsuleCollider* c = cc.Get()) {
    default_ccCenter = c->center;
    default_ccRadius = c->radius;
    default_ccHeight = c->height;
  }
  if (CapsuleCollider* c = sbcc.Get()) {
    default_sbccCenter = c->center;
    default_sbccRadius = c->radius;
    default_sbccHeight = c->height;
  }
}

void FishType::SetFishType(int fish_type, float scale) {
  Capture();
  auto pick = [fish_type](const std::vector<std::shared_ptr<Material>>& list) -> std::shared_ptr<Material> {
    if (list.empty()) return nullptr;
    // Raised to 0 before the cast, as a negative number would wrap to a huge one and pick the last
    // entry. With 31 entries, -1 gives entry 0 and 40 gives entry 30.
    return list[std::clamp<size_t>(static_cast<size_t>(std::max(fish_type, 0)), 0, list.size() - 1)];
  };
  // Without body materials the id is kept as given, even when negative.
  _id = bodyMaterials.empty() ? fish_type : std::clamp(fish_type, 0, static_cast<int>(bodyMaterials.size()) - 1);
  if (auto m = pick(bodyMaterials))
    for (auto& r : bodySkins)
      if (r) r->sharedMaterial = m;
  if (auto m = pick(finMaterials))
    for (auto& r : finSkins)
      if (r) r->sharedMaterial = m;
  UpdateScale(scale);
}

void FishType::UpdateScale(float scale) {
  Capture();
  // The finite test is needed because NaN would pass the comparison with 0. A refused scale leaves
  // every size as it was.
  if (!std::isfinite(scale) || scale <= 0) {
    Debug::LogWarning("FishType: " + gameObject()->name() + " keeps scale " + std::to_string(_scale) + " instead of " +
                      std::to_string(scale));
    return;
  }
  _scale = scale;
  if (Transform* a = armatureTrans.Get()) a->localScale = defaultLocalScale * scale;
  if (CapsuleCollider* c = cc.Get()) {
    c->center = default_ccCenter * scale;
    c->radius = default_ccRadius * scale;
    c->height = default_ccHeight * scale;
  }
  if (CapsuleCollider* c = sbcc.Get()) {
    c->center = default_sbccCenter * scale;
    c->radius = default_sbccRadius * scale;
    c->height = default_sbccHeight * scale;
  }
  // Off and on again: the volumes leave and re-enter at their new size, so every set is current.
  if (gameObject()->activeSelf()) {
    // Reached only while the fish is switched on, so resizing does not wake one that is switched
    // off.
    gameObject()->SetActive(false);
    gameObject()->SetActive(true);
  }
}
