// UIManager's layout: render resolution, orientation, canvas fit, field of view, the tank's bounds, floor and
// food line, the safe-area margins and the header, then the rotation event for every self-laying-out panel.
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

bool UIManager::isIPad() {
  return Device::Get().deviceModel().find("iPad") != std::string::npos;
}

ScreenOrientation UIManager::getOrientation() {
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

void UIManager::SetRenderResolution() {
  const int w = Screen::width(), h = Screen::height();
  const int s = std::min(w, h);
  if (s <= 1) return;
  const double k = (isIPad() || Device::Get().isTablet() ? 960.0 : 640.0) / s;
  Screen::SetResolution(static_cast<int>(std::nearbyint(k * w)), static_cast<int>(std::nearbyint(k * h)),
                        Screen::fullScreen(), 30);
}

void UIManager::UpdateFov() {
  Camera* cam = camera();
  if (!cam) return;
  const float a = cam->aspect();
  cam->fieldOfView = a < 1 ? kFov / a : kFov;
}

void UIManager::UpdateView() {
  StartTask(UpdateViewTask());
}

Task UIManager::UpdateViewTask() {
  co_await NextFrame{};
  ApplyView();
}

void UIManager::ApplyView() {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A screen without size (a minimised window) keeps the last layout.
  if (w <= 1 || h <= 1) return;
  UpdateFov();
  const float r = w / h;
  Vector3 bound;
  CanvasScaler::Fit fit;
  if (isPortrait) {
    fit = r <= kTall ? CanvasScaler::Fit::Width : CanvasScaler::Fit::Height;
    bound = r <= kTall ? Vector3(1, 1.75f, 1) : Vector3(1, 1.2f, 1);
  } else {
    fit = r >= kWide ? CanvasScaler::Fit::Height : CanvasScaler::Fit::Width;
    bound = r >= kWide ? Vector3(1.75f, 0.6f, 1) : Vector3(1.4f, 0.6f, 1);
  }
  if (CanvasScaler* scaler = cs.Get()) {
    scaler->referenceResolution = isPortrait ? Vector2(1080, 1920) : Vector2(1920, 1080);
    scaler->fit = fit;
    canvasScale = scaler->canvasScale();
  } else {
    const Vector2 ref = isPortrait ? Vector2(1080, 1920) : Vector2(1920, 1080);
    canvasScale = fit == CanvasScaler::Fit::Width ? Screen::nativeWidth() / ref.x : Screen::nativeHeight() / ref.y;
  }
  if (GameObject* box = levelBound.Get()) box->transform().localScale = bound;

  if (isPortrait) {
    // 1.7777 (not 16/9) is the tuned divisor.
    foodDisappearY = -1.3f * (h / w) / 1.7777f;
    floorY = foodDisappearY + 0.55f;
  } else {
    foodDisappearY = -0.73125f;
    floorY = -0.43125f;
  }
  UpdateFloorPosition();
  CulcScreenSize();
  UpdateHeaderPosition();
  OnScreenRotation.Invoke();
}

void UIManager::UpdateFloorPosition() {
  GameObject* f = floor.Get();
  if (!f) return;
  const float offset = DataManager::substrate != 0 ? 0.f : (isPortrait ? -0.64f : -0.32f);
  f->transform().SetPosition({0, floorY + offset, 1.75f});
}

void UIManager::CulcScreenSize() {
  screenScale = Screen::nativeWidth() > 0 ? static_cast<float>(Screen::width()) / Screen::nativeWidth() : 1.f;
}

void UIManager::UpdateHeaderPosition() {
  const Rect safe = Screen::safeArea();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float toUnits = screenScale * canvasScale;
  if (toUnits > 0) {
    leftMargin = safe.x / toUnits;
    rightMargin = (w - safe.xMax()) / toUnits;
    topMargin = (h - safe.yMax()) / toUnits;
    bottomMargin = safe.y / toUnits;
  }
  if (RectTransform* rt = statusRT.Get()) {
    rt->anchoredPosition.y = -topMargin;
    rt->SetOffsetMin({leftMargin, rt->offsetMin().y});
  }
  if (Text* prompt = promptText.Get()) {
    prompt->rectTransform()->anchoredPosition = isPortrait ? Vector2(0, -375) : Vector2(0, -60);
    // In landscape the line stands beside the status panel, so it is narrower.
    prompt->rectTransform()->sizeDelta.x = isPortrait ? 1000.f : 920.f;
  }
  if (RectTransform* rt = netErrorRT.Get()) rt->anchoredPosition.y = bottomMargin;
}
