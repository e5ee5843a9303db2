// --demo tank [BG SUBSTRATE DECO PLANT]: a dressed tank from the generated resources: background picture and
// its water tint, the substrate, one ornament, one plant and a few fish swimming slow laps.
// Defaults: 0 1 1 1. Ranges: backgrounds 0-7, substrates 0-4, ornaments 0-4, plants 0-2 (0 = none).
#include <charconv>
#include <cmath>

#include "app/demo_registry.h"
#include "app/demos/viewer_fish.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/model.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "tank/main.h"

namespace {

constexpr float kCameraDistance = 6.74f;
constexpr float kTankDepth = 1.4f;

int Arg(const std::vector<std::string>& args, size_t i, int fallback, int lo, int hi) {
  if (i >= args.size()) return fallback;
  int v = fallback;
  const auto [end, ec] = std::from_chars(args[i].data(), args[i].data() + args[i].size(), v);
  if (ec != std::errc() || end != args[i].data() + args[i].size() || v < lo || v > hi) {
    Debug::LogWarning("tank demo: argument " + std::to_string(i + 1) + " \"" + args[i] + "\" is not in " +
                      std::to_string(lo) + "-" + std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
  }
  return v;
}

// A fish swimming an oval lap through the tank.
class LapSwimmer : public Component {
 public:
  Vector3 centre{0};
  Vector3 radius{0.4f, 0.1f, 0.3f};
  float speed = 0.3f, phase = 0;

 protected:
  void Update() override {
    const float a = static_cast<float>(Time::time()) * speed + phase;
    transform().localPosition =
        centre + Vector3(radius.x * std::cos(a), radius.y * std::sin(a * 1.7f), radius.z * std::sin(a));
    // Face along the lap (its derivative).
    const Vector3 dir(-radius.x * std::sin(a), 0, radius.z * std::cos(a));
    transform().localRotation = QuaternionFromEuler({0, std::atan2(dir.x, dir.z) * Mathf::Rad2Deg, 0});
  }
};

GameObject* Place(const std::string& file, GameObject* parent, Vector3 at, float yaw, float scale) {
  std::string error;
  auto model = Model::LoadGlb(ViewerResource(file), error);
  if (!model) {
    Debug::LogError("tank demo: " + file + ": " + error);
    return nullptr;
  }
  GameObject* go = model->Instantiate(parent);
  go->transform().localPosition = at;
  go->transform().localRotation = QuaternionFromEuler({0, yaw, 0});
  go->transform().localScale = Vector3(scale);
  return go;
}

void Build(const std::vector<std::string>& args) {
  const int bg = Arg(args, 0, 0, 0, 7), substrate = Arg(args, 1, 1, 0, 4), deco = Arg(args, 2, 1, 0, 4),
            plant = Arg(args, 3, 1, 0, 2);

  RenderSettings::fog = true;
  RenderSettings::fogColor = Main::DefaultBgColors()[bg];  // the game's water tints
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogDensity = 0.04f;

  GameObject* camObj = GameObject::Create("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  const float aspect = cam->aspect() > 0 ? cam->aspect() : 0.5625f;
  cam->fieldOfView = aspect < 1 ? 11.25f / aspect : 11.25f;
  cam->nearClipPlane = 1.f;
  cam->farClipPlane = 30.f;
  camObj->transform().localPosition = {0, 0, -kCameraDistance};
  const float halfV = std::tan(cam->fieldOfView * Mathf::Deg2Rad / 2);
  const float halfH = halfV * aspect;
  // The floor sits a little above the bottom of the view at the front glass.
  const float floorY = -halfV * kCameraDistance * 0.78f;

  GameObject* tank = GameObject::Create("Tank");
  GameObject* back = GameObject::Create("Background", tank);
  auto* bgRenderer = back->AddComponent<MeshRenderer>();
  const float backZ = kTankDepth + 0.3f, backDist = kCameraDistance + backZ;
  bgRenderer->mesh = Mesh::Quad(2 * halfH * backDist * 1.1f, 2 * halfV * backDist * 1.1f);
  back->transform().localPosition = {0, 0, backZ};
  auto bgMat = std::make_shared<Material>(ShaderKind::Unlit);
  bgMat->fog = false;
  if (auto tex = Texture::LoadFromFile(ViewerResource("backgrounds/bg" + std::to_string(bg) + ".png")))
    bgMat->SetMainTexture(tex);
  bgRenderer->sharedMaterial = bgMat;

  // The substrate: a floor quad under the tank, its picture tiled.
  GameObject* floor = GameObject::Create("Substrate", tank);
  auto* floorRenderer = floor->AddComponent<MeshRenderer>();
  const float floorW = 2 * halfH * (kCameraDistance + kTankDepth) * 1.2f;
  // From behind the front glass to the back wall, so it fills the view down to its bottom edge.
  const float floorNear = -3.f, floorFar = kTankDepth + 0.3f;
  floorRenderer->mesh = Mesh::Quad(floorW, floorFar - floorNear);
  floor->transform().localPosition = {0, floorY, (floorNear + floorFar) * 0.5f};
  floor->transform().localRotation = QuaternionFromEuler({90.f, 0, 0});  // facing up
  auto floorMat = std::make_shared<Material>(ShaderKind::Lit);
  if (auto tex = Texture::LoadFromFile(ViewerResource("substrates/substrate" + std::to_string(substrate) + ".png")))
    floorMat->SetMainTexture(tex);
  floorMat->textureScale = {floorW / 0.35f, (floorFar - floorNear) / 0.35f};
  floorRenderer->sharedMaterial = floorMat;
  floor->SetActive(substrate > 0);

  if (deco > 0) Place("models/deco" + std::to_string(deco) + ".glb", tank, {-halfH * 2.4f, floorY, 0.9f}, 20.f, 1.3f);
  if (plant > 0) Place("models/plant" + std::to_string(plant) + ".glb", tank, {halfH * 2.6f, floorY, 1.1f}, 0.f, 1.2f);

  // A few fish: a ryukin, a calico ranchu, a black moor, a red cap oranda and a comet.
  const int kinds[] = {0, 9, 12, 25, 27};
  for (int i = 0; i < 5; ++i) {
    GameObject* holder = GameObject::Create("Swimmer" + std::to_string(i), tank);
    auto* lap = holder->AddComponent<LapSwimmer>();
    lap->centre = {0, floorY + 0.35f + 0.22f * i, 0.7f};
    lap->radius = {halfH * (3.5f + 0.6f * (i % 3)), 0.05f, 0.35f};
    lap->speed = 0.22f + 0.05f * i;
    lap->phase = i * 1.3f;
    holder->transform().localScale = Vector3(2.f);  // grown fish
    SpawnViewerFish(kinds[i], holder, i * 0.5f);
  }

  GameObject* bubbles = GameObject::Create("Bubbles", tank);
  bubbles->transform().localPosition = {halfH * 2.6f, floorY, 1.0f};
  auto* ps = bubbles->AddComponent<ParticleSystem>();
  ps->settings.rateOverTime = 10;
  ps->settings.startLifetime = {3.f, 4.f};
  ps->settings.startSpeed = {0.35f, 0.55f};
  ps->settings.startSize = {0.015f, 0.035f};
  ps->settings.shapeBox = {0.05f, 0.02f, 0.05f};
  ps->settings.swayAmplitude = 0.03f;
  ps->settings.startColor = Color(0.85f, 0.95f, 1.f, 0.8f);
  ps->settings.endAlpha = 0.3f;
  ps->Play();
  for (int i = 0; i < 90; ++i) ps->Simulate(1.f / 30);
}

const bool registered = DemoRegistry::Register("tank", Build);

}  // namespace
