#pragma once
// Model: a glTF 2.0 binary (.glb) scene in memory: node tree, meshes (one Mesh per primitive), materials
// with their base colour and texture, skins. Instantiate builds it as scene objects: one object per node
// with its name and local transform, MeshRenderer or SkinnedMeshRenderer components where nodes hold
// meshes (a skin's bones are the joint nodes' transforms, its root bone the skeleton node or first joint).
//
// Conventions: positions, rotations and scales load as stored (the engine's axes: +y up, +z forward).
// Texture rows are turned bottom-up like every Texture, and v of the texture coordinates with them.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

class GameObject;

class Model {
 public:
  struct Node {
    std::string name;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    std::vector<int> children;
    int mesh = -1;
    int skin = -1;
  };
  struct Primitive {
    std::shared_ptr<Mesh> mesh;
    int material = -1;
  };
  struct Skin {
    std::vector<int> joints;  // node indices, in the order of the bone weights' indices
    int skeleton = -1;
  };

  // nullptr and `error` when the file is missing or not a glTF binary we read.
  static std::shared_ptr<Model> LoadGlb(const std::string& path, std::string& error);
  static std::shared_ptr<Model> LoadGlbFromMemory(const std::vector<uint8_t>& bytes, std::string& error);

  // The model's scene under `parent`; returns the root object (named after the single root node, else
  // "Model" holding every root). A skinned mesh's renderer takes the meshes named "<its name> LOD" and
  // "<its name> LOD2", if the file has them, as its lodMesh and farLodMesh.
  GameObject* Instantiate(GameObject* parent = nullptr) const;
  // The first primitive of the mesh with that name, or nullptr.
  std::shared_ptr<Mesh> MeshNamed(const std::string& name) const;

  std::vector<Node> nodes;
  std::vector<int> roots;
  std::vector<std::vector<Primitive>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  std::vector<Skin> skins;
};
