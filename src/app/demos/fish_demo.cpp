// --demo fish [ID]: every goldfish kind in a grid, side on, swimming in place: tail wave, mouth and eyes.
// With a kind's id (0-30), that one fish close up.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "app/demo_registry.h"
#include "app/demos/viewer_fish.h"
#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"
#include "platform/render/model.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "state/catalogue.h"

namespace {

// Builds a viewing scene of goldfish and keeps them swimming on the spot. Build reads the command
// line, places the camera so the grid fits, and gives each wanted kind a slot that SpawnViewerFish
// fills. That function instantiates a model shared between kinds, gives the fish its own materials
// and hands its bones to a ViewerFishMotion, which poses them from the clock each frame. Bones and
// eye rest angles must be in place before the first Update. SpawnViewerFish and ViewerResource
// stand outside the anonymous namespace, so other files can call them.
constexpr int kKinds = catalogue::FISH_TYPE_NUM;
// Paths from the fish's root, ordered from the body to the tail tip. The index sets each bone's
// delay and swing, so the order matters, and the count must match ViewerFishMotion::tail.
const char* const kTailChain[] = {
    "Armature/Bone/Bone.003", "Armature/Bone/Bone.003/Bone.004", "Armature/Bone/Bone.003/Bone.004/Bone.005",
    "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006", "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006/Bone.007"};

// The tests run in order, so each range starts where the one before ended: 14 gives demekin, while
// 15 to 20 and 27 upwards fall through to shubunkin.
const char* ModelOf(int id) {
  if (id <= 5) return "ryukin";
  if (id <= 11) return "ranchu";
  if (id <= 14) return "demekin";
  if (id >= 21 && id <= 26) return "oranda";
  return "shubunkin";
}

class ViewerFishMotion : public Component {
 public:
  // A bone the model lacks leaves its Ref empty, and Update skips it.
  Ref<Transform> tail[5], jaw, eyeL, eyeR;
  Vector3 eyeLRest{0}, eyeRRest{0};
  float phase = 0;

 protected:
  void Update() override {
    const float t = static_cast<float>(Time::time()) + phase;
    // Tail: a travelling wave, each bone a little later and wider than the one before.
    const float wave = 2 * Mathf::PI * 1.4f;
    // The swing grows from 0.05 radians at the first bone to 0.19 at the fifth, which runs 2.4
    // radians behind. The rotation is set outright from the time, so no error builds up over
    // frames.
    for (int i = 0; i < 5; ++i)
      if (tail[i])
        tail[i]->localRotation = glm::angleAxis((0.05f + 0.035f * i) * std::sin(wave * t - 0.6f * i), Vector3(0, 1, 0));
    // Mouth: open and close, as a fish breathing in quick gulps.
    if (jaw) {
      const float open = 0.5f + 0.5f * std::sin(2 * Mathf::PI * 1.1f * t);
      // Squaring keeps the jaw near its 7 degree end for longer: half open gives 7 - 57 * 0.25 =
      // -7.25 degrees, fully open -50.
      jaw->SetLocalEulerAngles({7.f + (-50.f - 7.f) * open * open, 0, 0});
    }
    // Eyes: roll by a notch now and then.
    const int step = static_cast<int>(std::floor(t / 1.3f));
    // Steps 0, 1 and 2 give -7, 0 and 7 degrees, then repeat, so a cycle takes 3.9 s. The phase
    // must not be negative, or the remainder would leave this range.
    const float roll = 7.f * static_cast<float>((step * 7 + 3) % 3 - 1);
    if (eyeL) eyeL->SetLocalEulerAngles(eyeLRest + Vector3(0, 0, roll));
    if (eyeR) eyeR->SetLocalEulerAngles(eyeRRest + Vector3(0, 0, -roll));
  }
};

// The kind asked for on the command line, or -1 for all of them.
int SingleKind(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  int id = -1;
  const auto [end, ec] = std::from_chars(args[0].data(), args[0].data() + args[0].size(), id);
  // The number must use up the whole argument, so "3x" is refused although from_chars reads a 3
  // from it.
  if (ec != std::errc() || end != args[0].data() + args[0].size() || id < 0 || id >= kKinds) {
    Debug::LogWarning("fish demo: \"" + args[0] + "\" is no fish kind (0-30); showing all");
    return -1;
  }
  return id;
}

void Build(const std::vector<std::string>& args) {
  const int single = SingleKind(args);
  RenderSettings::fog = false;
  GameObject* camObj = GameObject::Create("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 30.f;
  cam->nearClipPlane = 0.05f;
  cam->farClipPlane = 20.f;
  cam->backgroundColor = Color::FromHex(0x24466e);
  const float aspect = cam->aspect() > 0 ? cam->aspect() : 0.5625f;
  const bool portrait = aspect < 1;
  const int columns = single >= 0 ? 1 : (portrait ? 4 : 8);
  // Rounds up so a part-filled last row still counts: 31 kinds make 8 rows of 4 or 4 rows of 8.
  const int rows = single >= 0 ? 1 : (kKinds + columns - 1) / columns;
  const float dx = 0.2f, dy = 0.155f;
  // Far enough back that the whole grid fits the view in either orientation.
  const float halfV = std::tan(cam->fieldOfView * Mathf::Deg2Rad / 2);
  // The tighter direction decides. At aspect 0.5625 the 4 by 8 grid needs 2.65 for its width and
  // 2.31 for its height, so the camera distance is 2.65 * 1.05, about 2.79.
  const float distance = std::max(columns * dx / (2 * halfV * aspect), rows * dy / (2 * halfV)) * 1.05f;

  GameObject* bg = GameObject::Create("Background");
  auto* bgRenderer = bg->AddComponent<MeshRenderer>();
  const float depth = distance + 1.5f;
  const float h = 2 * depth * halfV * 1.05f;
  bgRenderer->mesh = Mesh::Quad(h * std::max(aspect, 1.f) * 1.2f, h);
  bg->transform().localPosition = {0, 0, depth};
  auto bgMat = std::make_shared<Material>(ShaderKind::Unlit);
  bgMat->fog = false;
  if (auto tex = Texture::LoadFromFile(ViewerResource("backgrounds/bg0.png"))) bgMat->SetMainTexture(tex);
  bgRenderer->sharedMaterial = bgMat;

  GameObject* grid = GameObject::Create("Fish");
  for (int id = 0; id < kKinds; ++id) {
    if (single >= 0 && id != single) continue;
    const int slotIndex = single >= 0 ? 0 : id;
    const int col = slotIndex % columns, row = slotIndex / columns;
    GameObject* slot = GameObject::Create("Kind" + std::to_string(id), grid);
    // Centres the grid on the view axis with kind 0 at the top left, at (-0.3, 0.54) in portrait.
    // A single fish lands at the centre.
    slot->transform().localPosition = {(col - (columns - 1) * 0.5f) * dx, ((rows - 1) * 0.5f - row) * dy, distance};
    // Side on, head to the left and turned a little towards the viewer.
    slot->transform().localRotation = QuaternionFromEuler({0, -110.f, 0});
    // The phase grows with the id so that neighbours don't beat in step. A failed load only leaves
    // this slot empty.
    SpawnViewerFish(id, slot, id * 0.37f);
  }
}

// The initialiser makes the Register call, so the variable has to stay although nothing reads it.
const bool registered = DemoRegistry::Register("fish", Build);

}  // namespace

std::string ViewerResource(const std::string& rel) {
  return Application::resourcesPath() + "/" + rel;
}

GameObject* SpawnViewerFish(int id, GameObject* parent, float phase) {
  // Keyed by model name and kept until the program ends, so kinds with the same body load its file
  // once.
  static std::map<std::string, std::shared_ptr<Model>> cache;
  const std::string name = ModelOf(id);
  auto& model = cache[name];
  if (!model) {
    std::string error;
    model = Model::LoadGlb(ViewerResource("models/" + name + ".glb"), error);
    if (!model) {
      Debug::LogError("fish viewer: models/" + name + ".glb: " + error);
      // This also destroys what the model reference points to, so it must not be used after this
      // line.
      cache.erase(name);
      return nullptr;
    }
  }
  GameObject* fish = model->Instantiate(parent);
  char num[16];
  std::snprintf(num, sizeof num, "%02d", id);
  // Materials are made for each fish, since kinds that share a model differ in their pictures.
  // Kind 7 takes body_07.png and fin_07.png.
  auto body = std::make_shared<Material>(ShaderKind::Lit);
  if (auto tex = Texture::LoadFromFile(ViewerResource(std::string("fish/body_") + num + ".png")))
    body->SetMainTexture(tex);
  auto fin = std::make_shared<Material>(ShaderKind::Transparent);
  if (auto tex = Texture::LoadFromFile(ViewerResource(std::string("fish/fin_") + num + ".png")))
    fin->SetMainTexture(tex);
  if (GameObject* b = fish->FindChild("Body"))
    if (auto* r = b->GetComponent<SkinnedMeshRenderer>()) r->sharedMaterial = body;
  if (GameObject* f = fish->FindChild("Fins"))
    if (auto* r = f->GetComponent<SkinnedMeshRenderer>()) r->sharedMaterial = fin;
  // Bent tails leave the bind-pose box; widen it so a fish is never culled while in view.
  for (auto* r : fish->GetComponentsInChildren<SkinnedMeshRenderer>()) r->localBounds.extents += Vector3(0.06f);

  auto* motion = fish->AddComponent<ViewerFishMotion>();
  motion->phase = phase;
  auto bone = [&](const char* path) -> Ref<Transform> {
    GameObject* go = fish->FindChild(path);
    return go ? Ref<Transform>(&go->transform()) : Ref<Transform>();
  };
  for (int i = 0; i < 5; ++i) motion->tail[i] = bone(kTailChain[i]);
  motion->jaw = bone("Armature/Bone/Bone.001/Bone.002");
  motion->eyeL = bone("Armature/Bone/Bone.013_L/Bone.013_L.001");
  motion->eyeR = bone("Armature/Bone/Bone.013_R/Bone.013_R.001");
  // Read before any Update has turned the eyes, because the roll is added to these angles every
  // frame.
  if (motion->eyeL) motion->eyeLRest = motion->eyeL->localEulerAngles();
  if (motion->eyeR) motion->eyeRRest = motion->eyeR->localEulerAngles();
  return fish;
}
