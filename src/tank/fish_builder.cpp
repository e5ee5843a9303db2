/*
 * Describes how a fish body is put together and holds the materials shared by every fish of a
 * kind. BodyTemplate only records a build function; running it assembles physics, model, behaviour
 * and sensing volumes on the new object. The materials exist from the first use of the cache, but
 * a kind's pictures are read only when Colouring is first asked for it. Reset empties the cache,
 * and the next use fills it with new materials.
 */
#include "tank/fish_builder.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/static_reset.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "state/catalogue.h"
#include "tank/boid.h"
#include "tank/boid_bound.h"
#include "tank/boids_manager.h"
#include "tank/fish_type.h"
#include "tank/fix_cloth_bounds.h"
#include "tank/mouth.h"
#include "tank/tail_wave.h"
#include "tank/tank_builder.h"
#include "tank/tank_layers.h"

namespace {
// The three lists run in parallel, indexed by fish kind, and must be filled and cleared together.
struct Colourings {
  std::vector<std::shared_ptr<Material>> body, fins;
  std::vector<bool> loaded;
};
Colourings& Cache() {
  static Colourings c;
  // An empty body list means first use or a use after Reset; both fill the lists afresh.
  if (c.body.empty()) {
    for (int i = 0; i < catalogue::FISH_TYPE_NUM; ++i) {
      c.body.push_back(std::make_shared<Material>(ShaderKind::Lit));
      c.body.back()->cullBackFaces = true;
      c.fins.push_back(std::make_shared<Material>(ShaderKind::Transparent));
      c.loaded.push_back(false);
    }
  }
  return c;
}

void LoadPictures(int id) {
  Colourings& c = Cache();
  if (id < 0 || id >= static_cast<int>(c.loaded.size()) || c.loaded[id]) return;
  // Marked before loading, so a missing picture is logged once and not tried again for each new
  // fish of the kind.
  c.loaded[id] = true;
  char num[16];
  std::snprintf(num, sizeof num, "%02d", id);
  const std::string base = Application::resourcesPath() + "/fish/";
  // Kind 7 reads body_07.png and fin_07.png; either may fail without affecting the other.
  for (bool fins : {false, true}) {
    const std::string file = base + (fins ? "fin_" : "body_") + num + ".png";
    if (auto tex = Texture::LoadFromFile(file)) {
      (fins ? c.fins : c.body)[id]->SetMainTexture(tex);
    } else {
      Debug::LogError("Fish: cannot load " + file + "; the kind shows plain");
    }
  }
}
}  // namespace

// An id out of range loads nothing and gives nullptr. The material is shared, so changing it
// changes every fish that wears it.
std::shared_ptr<Material> FishBuilder::Colouring(bool fins, int id) {
  LoadPictures(id);
  Colourings& c = Cache();
  if (id < 0 || id >= static_cast<int>(c.body.size())) return nullptr;
  return (fins ? c.fins : c.body)[id];
}

void FishBuilder::Reset() {
  Colourings& c = Cache();
  c.body.clear();
  c.fins.clear();
  c.loaded.clear();
}

namespace {
const StaticReset reset(Layer::Tank, &FishBuilder::Reset);
}  // namespace

Template FishBuilder::BodyTemplate(const std::string& variety) {
  Template t;
  t.name = variety;
  // The variety is captured by value because the function can run after BodyTemplate has returned.
  t.build = [variety](GameObject& root) {
    auto* rb = root.AddComponent<Rigidbody>();
    rb->useGravity = false;
    auto* body = root.AddComponent<CapsuleCollider>();
    body->layer = tank_layers::kFishBody;
    body->direction = 2;
    body->radius = 0.014f;
    body->height = 0.1f;
    body->center = {0, 0, -0.004f};

    if (auto model = TankBuilder::LoadModel("models/" + variety + ".glb")) {
      // The model's nodes become the fish's own children, so bone paths start at the fish.
      GameObject* holder = model->Instantiate(&root);
      while (holder->childCount() > 0) holder->GetChild(0)->SetParent(&root);
      GameObject::Destroy(holder);
    }

    auto* type = root.AddComponent<FishType>();
    Colourings& c = Cache();
    // The lists are copied but the materials are shared, so a picture that Colouring loads later
    // still shows on this fish.
    type->bodyMaterials = c.body;
    type->finMaterials = c.fins;
    for (const char* part : {"Body", "Fins"}) {
      GameObject* g = root.FindChild(part);
      auto* smr = g ? g->GetComponent<SkinnedMeshRenderer>() : nullptr;
      // With no model, or one lacking this part, the matching skin list stays empty and the fish
      // is built without it.
      if (!smr) continue;
      (part[0] == 'B' ? type->bodySkins : type->finSkins).emplace_back(smr);
      g->AddComponent<FixClothBounds>()->boundsExtentFactor = 1.f;
    }
    // The fins' bounds take in the tail, so they look larger than the body's: scaled alike, the levels of
    // detail of a fish's fins switch with its body's.
    if (!type->bodySkins.empty() && !type->finSkins.empty()) {
      SkinnedMeshRenderer* body = type->bodySkins[0].Get();
      SkinnedMeshRenderer* fins = type->finSkins[0].Get();
      const float bodySize = glm::length(body->sharedMesh()->bounds.extents);
      // Guards the division below against a body mesh with an empty box.
      if (bodySize > 0) {
        // Fin extents twice as long as the body's give k = 2, which doubles both pixel limits.
        const float k = glm::length(fins->sharedMesh()->bounds.extents) / bodySize;
        fins->lodBelowPixels = body->lodBelowPixels * k;
        fins->farLodBelowPixels = body->farLodBelowPixels * k;
      }
    }
    root.AddComponent<Mouth>();
    root.AddComponent<TailWave>();
    root.AddComponent<Boid>();

    // FishType::Capture looks this child up by its name; under another name the volume would keep
    // its built size at every body scale.
    GameObject* sep = GameObject::Create("SeparationBound", &root);
    auto* sc = sep->AddComponent<CapsuleCollider>();
    sc->isTrigger = true;
    sc->layer = tank_layers::kSeparation;
    sc->direction = 2;
    sc->radius = 0.035f;
    sc->height = 0.16f;
    sep->AddComponent<SeparationBound>();

    // FishType::UpdateScale does not touch this sphere, so its radius does not follow the body
    // scale.
    GameObject* aware = GameObject::Create("AwarenessBound", &root);
    auto* sphere = aware->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    sphere->layer = tank_layers::kAwareness;
    sphere->radius = 0.3f;
    aware->AddComponent<AwarenessBound>();
  };
  return t;
}

// Each name is also the model's file name, as in models/ryukin.glb.
void FishBuilder::Fill(BoidsManager& m) {
  m.ryukinTemplate = BodyTemplate("ryukin");
  m.ranchuTemplate = BodyTemplate("ranchu");
  m.demekinTemplate = BodyTemplate("demekin");
  m.shubunkinTemplate = BodyTemplate("shubunkin");
  m.orandaTemplate = BodyTemplate("oranda");
}
