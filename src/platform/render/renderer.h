#pragma once
// Renderer components: what the camera draws. Every enabled renderer of an active object is listed in
// Renderer::all(); the render backends cull and sort that list each frame.
//  MeshRenderer         a mesh and a material on the object's transform
//  SkinnedMeshRenderer  a skinned mesh deformed by a list of bone transforms; culled by `localBounds`
//                       (settable; in the root bone's space, or the object's without one)
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/render/bounds.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

class SkinnedMeshRenderer;

class Renderer : public Component {
 public:
  std::shared_ptr<Material> sharedMaterial;
  // Higher draws later among transparent objects at the same depth.
  int sortingOrder = 0;

  // This renderer's own copy of its material (made on first use), as an engine's `material` property.
  std::shared_ptr<Material> material();
  virtual const Mesh* drawMesh() const = 0;
  // World-space box used for culling and depth sorting.
  virtual Bounds worldBounds() const = 0;
  // This renderer as a skinned one, else null: asked for every draw of every frame, cheaper than a cast.
  virtual const SkinnedMeshRenderer* AsSkinned() const { return nullptr; }

  static const std::vector<Renderer*>& all();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool ownsMaterial_ = false;
};

class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;
  const Mesh* drawMesh() const override { return mesh.get(); }
  Bounds worldBounds() const override;
};

class SkinnedMeshRenderer : public Renderer {
 public:
  static constexpr int kMaxBones = 64;

  std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
  // Setting the mesh also sets localBounds to the mesh's bounds.
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;
  Bounds localBounds;
  // A coarser copy of the mesh (same bones and bind poses), drawn instead while the bounds' sphere is less
  // than this many target pixels high: there, finer triangles would only be smaller than the pixels.
  std::shared_ptr<Mesh> lodMesh;
  float lodBelowPixels = 320;
  // A coarser copy still, for the mesh drawn smaller than this (a quarter of a 1138-pixel-high target).
  // There a software rasteriser shades whole 4 x 4 blocks along the finer mesh's many edges, more pixels
  // than the fish has, and the coarser mesh's outline looks the same.
  std::shared_ptr<Mesh> farLodMesh;
  float farLodBelowPixels = 284;

  const Mesh* drawMesh() const override { return mesh_.get(); }
  Bounds worldBounds() const override;
  const SkinnedMeshRenderer* AsSkinned() const override { return this; }
  // Skinning matrices (bone world × bind pose), relative to this object's transform, one per bone.
  // A destroyed bone keeps its bind position. Returns the count written (at most kMaxBones).
  int ComputeSkinMatrices(Matrix4x4* out) const;

 private:
  std::shared_ptr<Mesh> mesh_;
};
