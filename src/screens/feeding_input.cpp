/*
 * Drops food into the scene, on a timer or where the player taps. A tap is judged across two
 * calls: NotePress stores the time of the press and TapToFeed compares it on release, while
 * PushPressBack spoils that comparison for a press that belonged to a button.
 */
#include "screens/feeding_input.h"

#include "platform/engine/engine.h"
#include "platform/engine/random.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"
#include "services/sound_manager.h"
#include "state/care_rules.h"
#include "state/data_manager.h"

namespace {
constexpr double kPressTime = 1.0;         // a press shorter than this is a tap that feeds
constexpr double kAutoFeedInterval = 5.0;  // seconds between automatic pellets
constexpr float kDropDepth = 6.74f;        // where a tapped pellet appears in front of the camera
}  // namespace

void FeedingInput::AutoFeed() {
  const double now = Time::realtimeSinceStartup();
  // The interval runs from the last pellet dropped. If the tank was covered for 20 s, one pellet
  // falls on the first free frame, not four.
  if (DataManager::AutoFeed != 2 || now <= prevTime + kAutoFeedInterval || CareRules::TankCovered() ||
      DataManager::tutorial_status.Get() != P3_END || !ui_.food.build) {
    return;
  }
  prevTime = now;
  const float x = Random::Range(-0.5f, 0.5f);
  const float z = Random::Range(0.6f, 0.8f);
  GameObject* pellet = Scene::instance()->Instantiate(ui_.food, ui_.gameObject()->parent());
  // The start height is foodDisappearY mirrored about zero, so changing that value moves both.
  pellet->transform().SetPosition({x, -UIManager::foodDisappearY, z});
}

void FeedingInput::NotePress(double now) {
  if (Input::GetPointerDown()) mouseDownTime = now;
}

void FeedingInput::TapToFeed() {
  // A release measured at 0.9999999 s already counts as a full second and drops nothing.
  if (!Input::GetPointerUp() || CareRules::TankCovered() || DataManager::tutorial_status.Get() < P2_FEED ||
      Time::realtimeSinceStartup() - mouseDownTime >= kPressTime - 1e-6) {  // frame times add up inexactly
    return;
  }
  const Vector2 screen = Input::pointerPosition();
  Camera* cam = ui_.camera();
  std::optional<Vector3> world;
  // Pixels and depth share one vector: with forward (0, 0, 1), a tap at (400, 300) is converted
  // from (400, 300, 6.74).
  if (cam) world = cam->TryScreenToWorldPoint(Vector3(screen, 0) + kDropDepth * cam->transform().forward());
  if (!world) {
    Debug::LogError("ERROR:UIManager.Update ScreenToWorldPoint");
    return;
  }
  if (ui_.food.build) {
    GameObject* pellet = Scene::instance()->Instantiate(ui_.food, ui_.gameObject()->parent());
    pellet->transform().SetPosition(*world);
  } else {
    Debug::LogWarning("UIManager: no food template; the tap drops nothing");
  }
  if (GameObject* canvas = ui_.canvasTF.Get(); canvas && ui_.ripple.build) {
    GameObject* r = Scene::instance()->Instantiate(ui_.ripple, canvas);
    if (RectTransform* rt = r->rectTransform()) {
      const Canvas* c = canvas->GetComponent<Canvas>();
      // Anchored at the lower left corner, so the position below is counted from there.
      rt->SetAnchors({0, 0}, {0, 0});
      rt->anchoredPosition = c ? c->ScreenToCanvas(screen) : screen;
    }
  }
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::FEED);
}

void FeedingInput::PushPressBack() {
  // Two seconds exceed kPressTime, so even an instant release fails the tap test. A NotePress
  // after this call would undo it.
  mouseDownTime = Time::realtimeSinceStartup() - 2.0;
}
