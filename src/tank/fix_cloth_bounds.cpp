/*
 * Enlarges the mesh's box once at the start, then hands it to the renderer before every camera's
 * culling.
 */
#include "tank/fix_cloth_bounds.h"

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

void FixClothBounds::Start() {
  if (!skinnedMeshRenderer) skinnedMeshRenderer = GetComponent<SkinnedMeshRenderer>();
  SkinnedMeshRenderer* smr = skinnedMeshRenderer.Get();
  if (!smr || !smr->sharedMesh()) return;
  bounds = smr->sharedMesh()->bounds;
  // With factor 1 an extent of 0.04 becomes 0.06; the centre stays put.
  bounds.extents += (bounds.extents * boundsExtentFactor) / 2.f;
  Camera::AddPreCullListener(this, [this](Camera&) {
    if (SkinnedMeshRenderer* r = skinnedMeshRenderer.Get()) r->localBounds = bounds;
  });
}

// The listener holds a bare this, so it must not outlive the component.
void FixClothBounds::OnDestroy() {
  Camera::RemovePreCullListeners(this);
}
