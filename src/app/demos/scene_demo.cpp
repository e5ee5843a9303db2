// --demo scene [standin]: the renderer and sound in one view. A textured background far back, fog, a skinned tube
// bending its bones, rising bubbles; a click plays the click sound and bursts sparkles under the pointer.
#include <cmath>
#include <filesystem>

#include "app/demo_registry.h"
#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"
#include "platform/render/model.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "services/sound_manager.h"

namespace {

constexpr float kBackgroundDepth = 14.f;
constexpr int kBones = 6;

// A vertical gradient with soft light bands: reads as water even without the packaged pictures.
std::shared_ptr<Texture> StandInBackground() {
  auto tex = std::make_shared<Texture>(64, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float t = y / 127.f;
      const float band = 0.08f * std::sin(x * 0.3f + y * 0.15f);
      tex->SetPixel(x, y, {0.05f + 0.15f * t + band, 0.25f + 0.45f * t + band, 0.45f + 0.4f * t + band, 1});
    }
  }
  return tex;
}

class SceneDemo : public Component {
 public:
  std::vector<Ref<Transform>> bones;
  std::vector<Ref<Transform>> tail;
  Ref<ParticleSystem> sparkles;

 protected:
  void Start() override {
    if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::WATER, true, 0.6f, true, 0.f);
  }
  void Update() override {
    const float t = static_cast<float>(Time::time());
    for (size_t i = 1; i < bones.size(); ++i) {
      if (bones[i]) bones[i]->SetLocalEulerAngles({0, 0, 22.f * std::sin(t * 2.2f - 0.7f * i)});
    }
    for (size_t i = 0; i < tail.size(); ++i) {
      if (tail[i]) tail[i]->SetLocalEulerAngles({0, 15.f * (1 + 0.3f * i) * std::sin(t * 6.f - 0.6f * i), 0});
    }
    if (Input::GetPointerDown()) {
      if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK, false, 1.f, false, 0.f);
      Camera* cam = Camera::instance();
      const Vector2 p = Input::pointerPosition();
      if (cam && sparkles) {
        if (auto world = cam->TryScreenToWorldPoint({p.x, p.y, 6.74f})) {
          sparkles->transform().SetPosition(*world);
          sparkles->Emit(40);
        }
      }
    }
  }
};

// Arguments: "standin" uses a generated background and pure tones even when the packaged pictures and
// sounds exist (stable reference screenshots and recordings).
void Build(const std::vector<std::string>& args) {
  const bool standIn = !args.empty() && args[0] == "standin";
  Random::InitDefaultState(7);  // the same bubbles every run, for screenshots
  RenderSettings::fog = true;
  RenderSettings::fogColor = Color::FromHex(0x14305a);
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogDensity = 0.03f;

  GameObject* camObj = GameObject::Create("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 30.f;
  cam->farClipPlane = 50.f;

  // The background fills the view at its depth in either orientation.
  GameObject* bg = GameObject::Create("Background");
  auto* bgRenderer = bg->AddComponent<MeshRenderer>();
  const float h = 2 * kBackgroundDepth * std::tan(cam->fieldOfView * Mathf::Deg2Rad / 2) * 1.05f;
  bgRenderer->mesh = Mesh::Quad(h * 2, h);
  bg->transform().localPosition = {0, 0, kBackgroundDepth};
  auto bgMat = std::make_shared<Material>(ShaderKind::Unlit);
  const std::string picture = Application::resourcesPath() + "/backgrounds/bg0.png";
  std::shared_ptr<Texture> tex =
      !standIn && std::filesystem::exists(picture) ? Texture::LoadFromFile(picture) : nullptr;
  bgMat->SetTexture(Material::kMainTex, tex ? tex : StandInBackground());
  bgMat->fog = false;
  bgRenderer->sharedMaterial = bgMat;

  // A skinned tube with a chain of bones; the demo bends them every frame.
  GameObject* body = GameObject::Create("SkinnedBody");
  body->transform().localPosition = {0, -1.2f, 8.f};
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  const float length = 2.4f;
  skin->SetSharedMesh(Mesh::SkinnedTube(0.3f, length, kBones));
  skin->sharedMaterial = std::make_shared<Material>(ShaderKind::Lit, Color::FromHex(0xff7a1a));
  auto* demo = body->AddComponent<SceneDemo>();
  GameObject* parent = body;
  for (int i = 0; i < kBones; ++i) {
    GameObject* bone = GameObject::Create("Bone" + std::to_string(i), parent);
    bone->transform().localPosition = {0, i == 0 ? 0.f : length / kBones, 0};
    skin->bones.push_back(Ref<Transform>(&bone->transform()));
    demo->bones.push_back(Ref<Transform>(&bone->transform()));
    parent = bone;
  }
  skin->rootBone = skin->bones[0];
  // Bent bones leave the bind-pose box; widen it so the tube is never culled while visible.
  skin->localBounds.extents += Vector3(length / 2, 0, length / 2);

  GameObject* bubbles = GameObject::Create("Bubbles");
  bubbles->transform().localPosition = {0, -2.2f, 9.f};
  auto* ps = bubbles->AddComponent<ParticleSystem>();
  ps->settings.rateOverTime = 14;
  ps->settings.startLifetime = {2.5f, 3.5f};
  ps->settings.startSpeed = {0.7f, 1.1f};
  ps->settings.startSize = {0.12f, 0.25f};
  ps->settings.shapeBox = {1.2f, 0.1f, 0.5f};
  ps->settings.swayAmplitude = 0.25f;
  ps->settings.startColor = Color(0.85f, 0.95f, 1.f, 0.9f);
  ps->settings.endAlpha = 0.3f;
  ps->Play();
  for (int i = 0; i < 60; ++i) ps->Simulate(1.f / 30);  // already rising on the first frame

  GameObject* sparkleObj = GameObject::Create("Sparkles");
  auto* sparkle = sparkleObj->AddComponent<ParticleSystem>();
  sparkle->settings.playOnAwake = false;
  sparkle->settings.rateOverTime = 0;
  sparkle->settings.startLifetime = {0.4f, 0.8f};
  sparkle->settings.startSpeed = {0.5f, 1.5f};
  sparkle->settings.startSize = {0.06f, 0.12f};
  sparkle->settings.spread = 1.f;
  sparkle->settings.startColor = Color(1.f, 0.9f, 0.5f, 1.f);
  sparkle->settings.endAlpha = 0.f;
  sparkle->settings.endSize = 0.3f;
  demo->sparkles = Ref<ParticleSystem>(sparkle);

  // A packaged goldfish, when the models are built, swimming across the view with a waving tail.
  const std::string fishFile = Application::resourcesPath() + "/models/ryukin.glb";
  if (!standIn && std::filesystem::exists(fishFile)) {
    std::string error;
    if (auto model = Model::LoadGlb(fishFile, error)) {
      GameObject* fish = model->Instantiate();
      fish->transform().localPosition = {0.2f, 0.8f, 5.f};
      // The game paints fish from its colourings; the demo takes the first of them.
      const std::string dir = Application::resourcesPath() + "/fish/";
      for (const char* part : {"Body", "Fins"}) {
        GameObject* o = fish->FindChild(part);
        auto* r = o ? o->GetComponent<SkinnedMeshRenderer>() : nullptr;
        const std::string png = dir + (std::string(part) == "Body" ? "body_00.png" : "fin_00.png");
        if (!r || !std::filesystem::exists(png)) continue;
        r->material()->SetMainTexture(Texture::LoadFromFile(png));
        if (std::string(part) == "Fins") r->material()->shader = ShaderKind::Transparent;
      }
      fish->transform().localScale = Vector3(8.f);
      fish->transform().SetLocalEulerAngles({0, -70, 0});
      for (const char* path :
           {"Armature/Bone/Bone.003", "Armature/Bone/Bone.003/Bone.004", "Armature/Bone/Bone.003/Bone.004/Bone.005",
            "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006"}) {
        if (GameObject* b = fish->FindChild(path)) demo->tail.push_back(Ref<Transform>(&b->transform()));
      }
    } else {
      Debug::LogError("scene demo: " + error);
    }
  }

  auto* sm = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
  if (standIn) {
    // Pure tones that a recording can be searched for: water 180 Hz, click 1760 Hz.
    sm->audioClipList.resize(SoundManager::kClipCount);
    sm->audioClipList[static_cast<int>(SoundType::WATER)] = AudioClip::Tone("water", 180.f, 2.f, 0.2f);
    sm->audioClipList[static_cast<int>(SoundType::CLICK)] = AudioClip::Tone("click", 1760.f, 0.15f, 0.6f);
  }
}

const bool registered = DemoRegistry::Register("scene", Build);

}  // namespace
