/*
 * Turns the screen's size and safe area into the numbers the main screen is laid out with.
 * CheckRotation notices a new width, UpdateView waits a frame, and ApplyView then works in a fixed
 * order: canvas scale, floor height, render scale, and the margins that are divided by both
 * scales. The rotation event comes last, so that subscribers such as Menu read finished margins.
 * The scales stay in this object, while margins, floor and food line are static fields of
 * UIManager.
 */
#include "screens/main_screen_layout.h"

#include <cmath>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"
#include "state/data_manager.h"

namespace {
constexpr float kTall = 0.5625f;     // 9:16
constexpr float kWide = 1.7777778f;  // 16:9
constexpr float kFov = 11.25f;       // vertical field of view of a landscape screen
}  // namespace

bool MainScreenLayout::isIPad() {
  return Device::Get().deviceModel().find("iPad") != std::string::npos;
}

ScreenOrientation MainScreenLayout::getOrientation() {
  const ScreenOrientation o = Screen::orientation();
  switch (o) {
    case ScreenOrientation::Portrait:
    case ScreenOrientation::LandscapeLeft:
    case ScreenOrientation::LandscapeRight: return o;
    default:
      // Lying flat or undetermined: the screen's shape decides; a square screen counts as landscape.
      return Screen::width() < Screen::height() ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
  }
}

// Scales both sides by the factor that brings the shorter one to its target. For example,
// 1170x2532 on a phone gives k = 0.547 and a resolution of 640x1385.
void MainScreenLayout::SetRenderResolution() {
  const int w = Screen::width(), h = Screen::height();
  const int s = std::min(w, h);
  // A window without size would otherwise lead to a division by zero or an absurd factor.
  if (s <= 1) return;
  const double k = (isIPad() || Device::Get().isTablet() ? 960.0 : 640.0) / s;
  Screen::SetResolution(static_cast<int>(std::nearbyint(k * w)), static_cast<int>(std::nearbyint(k * h)),
                        Screen::fullScreen(), 30);
}

void MainScreenLayout::CheckRotation() {
  if (Screen::width() != prevWidth && Screen::width() > 1 && Screen::height() > 1) {
    // Stored at once, so the following frames do not start the layout again for the same width. As
    // prevWidth begins at 0, the first usable size also counts as a change.
    prevWidth = Screen::width();
    UIManager::isPortrait = getOrientation() == ScreenOrientation::Portrait;
    Debug::Log("UIManager: screen " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) +
               (UIManager::isPortrait ? " portrait" : " landscape"));
    UpdateView();
  }
}

void MainScreenLayout::UpdateFov() {
  Camera* cam = ui_.camera();
  if (!cam) return;
  const float a = cam->aspect();
  // fieldOfView is vertical, so a narrow screen needs a larger one to show enough across: 9:16
  // gives 11.25 / 0.5625 = 20 degrees, about 11.3 horizontally. At an aspect of 1 both cases
  // agree.
  cam->fieldOfView = a < 1 ? kFov / a : kFov;
}

void MainScreenLayout::UpdateView() {
  ui_.StartTask(UpdateViewTask());
}

Task MainScreenLayout::UpdateViewTask() {
  co_await NextFrame{};
  ApplyView();
}

void MainScreenLayout::ApplyView() {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A screen without size (a minimised window) keeps the last layout.
  if (w <= 1 || h <= 1) return;
  UpdateFov();
  const float r = w / h;
  Vector3 bound;
  CanvasScaler::Fit fit;
  // The side that is tighter than the reference shape decides the fit, so the whole reference area
  // stays on screen. A portrait ratio of 0.46 is fitted by width, one of 0.75 by height.
  if (UIManager::isPortrait) {
    fit = r <= kTall ? CanvasScaler::Fit::Width : CanvasScaler::Fit::Height;
    bound = r <= kTall ? Vector3(1, 1.75f, 1) : Vector3(1, 1.2f, 1);
  } else {
    fit = r >= kWide ? CanvasScaler::Fit::Height : CanvasScaler::Fit::Width;
    bound = r >= kWide ? Vector3(1.75f, 0.6f, 1) : Vector3(1.4f, 0.6f, 1);
  }
  if (CanvasScaler* scaler = ui_.cs.Get()) {
    scaler->referenceResolution = UIManager::isPortrait ? Vector2(1080, 1920) : Vector2(1920, 1080);
    scaler->fit = fit;
    // Read only after the new reference and fit are set; before that it would still belong to the
    // previous layout.
    canvasScale = scaler->canvasScale();
  } else {
    const Vector2 ref = UIManager::isPortrait ? Vector2(1080, 1920) : Vector2(1920, 1080);
    // The same rule by hand for a scene without a scaler: a native width of 1440 fitted to 1080
    // units gives 1.333.
    canvasScale = fit == CanvasScaler::Fit::Width ? Screen::nativeWidth() / ref.x : Screen::nativeHeight() / ref.y;
  }
  if (GameObject* box = ui_.levelBound.Get()) box->transform().localScale = bound;

  if (UIManager::isPortrait) {
    // 1.7777 (not 16/9) is the tuned divisor.
    UIManager::foodDisappearY = -1.3f * (h / w) / 1.7777f;
    // On a 9:16 screen the food line is at -1.3 and the floor at -0.75; a taller screen moves both
    // down. In landscape both are fixed, 0.3 apart.
    UIManager::floorY = UIManager::foodDisappearY + 0.55f;
  } else {
    UIManager::foodDisappearY = -0.73125f;
    UIManager::floorY = -0.43125f;
  }
  UpdateFloorPosition();
  CulcScreenSize();
  UpdateHeaderPosition();
  UIManager::OnScreenRotation.Invoke();
}

void MainScreenLayout::UpdateFloorPosition() {
  GameObject* f = ui_.floor.Get();
  if (!f) return;
  // With substrate 0 the floor object is set lower, but UIManager::floorY keeps its value for the
  // other users.
  const float offset = DataManager::substrate != 0 ? 0.f : (UIManager::isPortrait ? -0.64f : -0.32f);
  f->transform().SetPosition({0, UIManager::floorY + offset, 1.75f});
}

void MainScreenLayout::CulcScreenSize() {
  // Render pixels per native pixel: 640 rendered on 1170 native is 0.547.
  screenScale = Screen::nativeWidth() > 0 ? static_cast<float>(Screen::width()) / Screen::nativeWidth() : 1.f;
}

void MainScreenLayout::UpdateHeaderPosition() {
  const Rect safe = Screen::safeArea();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Render pixels per canvas unit, as the safe area is handled in render pixels. With 640 pixels
  // across 1080 units this is 0.593, and an inset of 32 pixels becomes a margin of 54 units.
  const float toUnits = screenScale * canvasScale;
  // Without a usable scale the previous margins stay.
  if (toUnits > 0) {
    UIManager::leftMargin = safe.x / toUnits;
    UIManager::rightMargin = (w - safe.xMax()) / toUnits;
    UIManager::topMargin = (h - safe.yMax()) / toUnits;
    UIManager::bottomMargin = safe.y / toUnits;
  }
  if (RectTransform* rt = ui_.statusRT.Get()) {
    rt->anchoredPosition.y = -UIManager::topMargin;
    // Only the left edge moves in; handing back the current y leaves the lower edge where it is.
    rt->SetOffsetMin({UIManager::leftMargin, rt->offsetMin().y});
  }
  if (Text* prompt = ui_.promptText.Get()) {
    prompt->rectTransform()->anchoredPosition = UIManager::isPortrait ? Vector2(0, -375) : Vector2(0, -60);
    // In landscape the line stands beside the status panel, so it is narrower.
    prompt->rectTransform()->sizeDelta.x = UIManager::isPortrait ? 1000.f : 920.f;
  }
  if (RectTransform* rt = ui_.netErrorRT.Get()) rt->anchoredPosition.y = UIManager::bottomMargin;
}
