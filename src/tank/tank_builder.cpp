#include "tank/tank_builder.h"

#include <filesystem>
#include <map>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "state/catalogue.h"
#include "tank/boid_target.h"
#include "tank/boids_manager.h"
#include "tank/boundary.h"
#include "tank/fish_builder.h"
#include "tank/food.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_layers.h"
#include "tank/tank_layout.h"

namespace {
constexpr float kBackZ = 3.0f;      // the back wall
constexpr float kFloorZ = 1.75f;    // where UpdateFloorPosition puts the floor
constexpr float kTileSize = 0.35f;  // one substrate picture repeat, world units
constexpr float kPelletRadius = 0.0085f;

std::string Resource(const std::string& relative) {
  return (std::filesystem::path(Application::resourcesPath()) / relative).string();
}

std::shared_ptr<Texture> LoadTexture(const std::string& relative, Color standIn) {
  if (auto tex = Texture::LoadFromFile(Resource(relative))) return tex;
  Debug::LogError("Tank: cannot load " + relative + "; a plain colour stands in");
  return std::make_shared<Texture>(4, 4, standIn);
}
}  // namespace

std::string TankBuilder::BackgroundPicture(int bg) {
  if (bg < 0 || bg >= catalogue::BACKGROUND_NUM) return "";
  return Resource("backgrounds/bg" + std::to_string(bg) + ".png");
}

std::shared_ptr<Model> TankBuilder::LoadModel(const std::string& file) {
  auto it = models_.find(file);
  if (it != models_.end()) return it->second;
  std::string error;
  auto model = Model::LoadGlb(Resource(file), error);
  if (!model) Debug::LogError("Tank: cannot load " + file + ": " + error);
  models_[file] = model;
  return model;
}

Template TankBuilder::ModelTemplate(const std::string& name, const std::string& file, float x, float z, float yaw,
                                    float scale) {
  Template t;
  t.name = name;
  t.build = [file, x, z, yaw, scale](GameObject& root) {
    // The floor's surface is its local y = 0; its origin stands at depth kFloorZ.
    root.transform().localPosition = {x, 0, z - kFloorZ};
    root.transform().SetLocalEulerAngles({0, yaw, 0});
    root.transform().localScale = Vector3(scale);
    if (auto model = LoadModel(file)) model->Instantiate(&root);
  };
  return t;
}

Main* TankBuilder::Build() {
  RenderSettings::fog = true;
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogDensity = 0.04f;

  GameObject* camObj = GameObject::Create("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->nearClipPlane = 1.f;
  cam->farClipPlane = 30.f;
  camObj->transform().localPosition = {0, 0, kSwimDepth - kCameraDistance};

  GameObject* tank = GameObject::Create("Tank");
  auto* main = tank->AddComponent<Main>();

  // The back wall covers the view in portrait (20 degrees tall) and landscape (11.25 tall, 16:9 and wider).
  GameObject* back = GameObject::Create("Background", tank);
  auto* bgRenderer = back->AddComponent<MeshRenderer>();
  bgRenderer->mesh = Mesh::Quad(4.2f, 4.0f);
  back->transform().localPosition = {0, 0, kBackZ};
  main->bgMaterial = std::make_shared<Material>(ShaderKind::Unlit);
  main->bgMaterial->fog = false;
  main->bgMaterial->name = "background";
  bgRenderer->sharedMaterial = main->bgMaterial;
  for (int i = 0; i < catalogue::BACKGROUND_NUM; ++i)
    main->bgTextures.push_back(LoadTexture("backgrounds/bg" + std::to_string(i) + ".png", main->bgColors[i]));

  // The floor: its surface at local y = 0; the substrate layer reaches from behind the front glass to the
  // back wall so it fills the bottom of the view.
  GameObject* floor = GameObject::Create("floor", tank);
  floor->transform().localPosition = {0, TankLayout::floorY, kFloorZ};
  GameObject* layer = GameObject::Create("substrate", floor);
  constexpr float kNear = -3.f, kWidth = 5.f;
  const float length = kBackZ - kNear;
  auto* floorRenderer = layer->AddComponent<MeshRenderer>();
  floorRenderer->mesh = Mesh::Quad(kWidth, length);
  layer->transform().localPosition = {0, 0, (kNear + kBackZ) * 0.5f - kFloorZ};
  layer->transform().SetLocalEulerAngles({90.f, 0, 0});  // facing up
  auto floorMat = std::make_shared<Material>(ShaderKind::Lit);
  floorMat->name = "substrate";
  floorMat->textureScale = {kWidth / kTileSize, length / kTileSize};
  floorRenderer->sharedMaterial = floorMat;
  main->substrateObject = layer;
  layer->SetActive(false);  // until the tank is dressed from the save file
  for (int i = 0; i <= catalogue::SUBSTRATE_NUM; ++i)
    main->substrateTextures.push_back(
        LoadTexture("substrates/substrate" + std::to_string(i) + ".png", Color(0.2f, 0.2f, 0.2f, 1)));

  // Ornaments stand front left, plants back right, so the two never overlap.
  main->decoTemplates.push_back({});
  for (int i = 1; i <= catalogue::DECO_NUM; ++i)
    main->decoTemplates.push_back(ModelTemplate("deco" + std::to_string(i), "models/deco" + std::to_string(i) + ".glb",
                                                -0.42f, 1.1f, 20.f, 1.3f));
  main->plantTemplates.push_back({});
  for (int i = 1; i <= catalogue::PLANT_NUM; ++i)
    main->plantTemplates.push_back(ModelTemplate("plant" + std::to_string(i),
                                                 "models/plant" + std::to_string(i) + ".glb", 0.45f, 1.4f, 0.f, 1.2f));

  BuildFlock(tank, floor);
  return main;
}

void TankBuilder::BuildFlock(GameObject* tank, GameObject* floor) {
  if (floor) {
    auto* solid = floor->AddComponent<BoxCollider>();
    solid->layer = tank_layers::kTankSolid;
    solid->size = {6.f, 1.f, 8.f};
    solid->center = {0, -0.5f, 0};
  }
  GameObject* level = GameObject::Create("LevelBound", tank);
  // Portrait's scale until the main screen lays the tank out; the box reaches from the floor to below the
  // surface in both orientations.
  level->transform().SetPosition({0, 0.1f, kSwimDepth});
  level->transform().localScale = {1, 1.75f, 1};
  auto* box = level->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->layer = tank_layers::kBoundary;
  level->AddComponent<Boundary>();
  GameObject* container = GameObject::Create("FishContainer", tank);

  auto* boids = GameObject::Create("BoidsManager")->AddComponent<BoidsManager>();
  boids->fishContainer = &container->transform();
  boids->levelBound = &level->transform();
  // Tuned to the tank's size: a fish 4 cm long cruises at about 0.18 m/s and dashes at 0.4 for a pellet.
  boids->Speed = 0.012f;
  FishBuilder::Fill(*boids);
}

Template TankBuilder::FoodTemplate() {
  Template t;
  t.name = "Food";
  t.build = [](GameObject& root) {
    root.AddComponent<Food>();
    auto* box = root.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->layer = tank_layers::kFood;
    // Fish notice a pellet most of the tank away (its box and their awareness volumes meet).
    box->size = Vector3(0.8f);
    root.AddComponent<BoidTarget>();
    // About 7 px across at 540 x 960, brown on a pale rim: the rim stands out on dark water and dark
    // gravel, the brown on pale sand and bright backgrounds. The rim is the same ball flattened into a disc
    // just behind it, unlit and unfogged so it keeps its brightness deep in the tank.
    if (!pelletMesh_) {
      pelletMesh_ = Mesh::Sphere(kPelletRadius, 12, 8);
      pelletLook_ = std::make_shared<Material>(ShaderKind::Lit, Color::FromHex(0x8a4a1c));
      pelletLook_->name = "food";
      pelletRim_ = std::make_shared<Material>(ShaderKind::Unlit, Color::FromHex(0xfff1c8));
      pelletRim_->name = "food rim";
      pelletRim_->fog = false;
    }
    GameObject* ball = GameObject::Create("pellet", &root);
    auto* r = ball->AddComponent<MeshRenderer>();
    r->mesh = pelletMesh_;
    r->sharedMaterial = pelletLook_;
    GameObject* rim = GameObject::Create("rim", &root);
    rim->transform().localPosition = {0, 0, kPelletRadius * 1.2f};
    rim->transform().localScale = {1.55f, 1.55f, 0.05f};
    auto* rr = rim->AddComponent<MeshRenderer>();
    rr->mesh = pelletMesh_;
    rr->sharedMaterial = pelletRim_;
  };
  return t;
}
