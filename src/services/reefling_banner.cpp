/*
 * Builds a button whose pictures are painted in memory, and picks picture and caption by language
 * whenever OnEnable runs. Create calls OnEnable itself at the end, because the fields it reads are
 * filled only after the component has been added. A press is logged, tries to open the page and
 * falls back to linkNotOpened when that fails.
 */
#include "services/reefling_banner.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "platform/device/device.h"
#include "platform/ui/ui.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "text/language_helper.h"

namespace {
// A banner picture: a horizontal sweep from `left` to `right` with a lighter band, 512 x 128.
Sprite* BannerPicture(const char* name, Color left, Color right) {
  constexpr int w = 512, h = 128;
  std::vector<uint8_t> rgba(w * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Dividing by w - 1 lets the last column reach exactly 1, so the right colour appears in
      // full.
      const float t = static_cast<float>(x) / (w - 1);
      // Brightest at 35 percent of the height and falling off evenly to both sides: the first row
      // gets 1 - 0.35 x 0.6 = 0.79, the last 1 - 0.65 x 0.6 = 0.61.
      const float band = 1.f - std::abs(static_cast<float>(y) / (h - 1) - 0.35f) * 0.6f;
      const float c[3] = {left.r + (right.r - left.r) * t, left.g + (right.g - left.g) * t,
                          left.b + (right.b - left.b) * t};
      uint8_t* p = &rgba[(y * w + x) * 4];
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::min(1.f, c[i] * band) * 255);
      p[3] = 255;
    }
  }
  return Sprite::Create(name, w, h, std::move(rgba));
}
}  // namespace

ReeflingBanner* ReeflingBanner::Create(GameObject* parent) {
  Button* button = UiFactory::CreateButton("ReeflingBanner", parent, "", {768, 192}, Color::White(), 24);
  auto* banner = button->gameObject()->AddComponent<ReeflingBanner>();
  banner->bannerImage = button->gameObject()->GetComponent<Image>();
  // Toned down, so that the bright picture does not outshine the rows of the list around it.
  banner->bannerImage->color = Color(0.72f, 0.72f, 0.72f, 1);
  banner->bannerSprites = {BannerPicture("reefling_en", Color::FromHex(0x1b6f8a), Color::FromHex(0x59c3a8)),
                           BannerPicture("reefling_ja", Color::FromHex(0x8a3b1b), Color::FromHex(0xe0a94a))};
  if (Text* caption = button->GetComponentInChildren<Text>()) {
    caption->fontSize = 52;
    caption->minFontSize = 26;  // one line in both languages
  }
  button->AddListener([banner] { banner->OnClick(); });
  banner->OnEnable();
  return banner;
}

void ReeflingBanner::OnEnable() {
  // Until Create has filled the fields there is nothing to show, so an earlier call leaves
  // quietly.
  if (!bannerImage || bannerSprites.size() < 2) return;
  const bool english = DataManager::language == "en";
  bannerImage->sprite = bannerSprites[english ? 0 : 1];
  if (GameObject* label = bannerImage->gameObject()->FindChild("Text")) {
    if (Text* text = label->GetComponent<Text>()) text->text = LanguageHelper::GetText(TextType::BannerCaption);
  }
}

void ReeflingBanner::OnClick() {
  AnalyticsManager::Log("ClickReefling");
  // The callback is tested before use because it may be empty, and it is consulted only after
  // OpenURL has returned false.
  if (!Device::Get().OpenURL(Settings::Get().reeflingUrl) && linkNotOpened) linkNotOpened(Settings::Get().reeflingUrl);
  if (SoundManager* sound = SoundManager::instance()) sound->Play(SoundType::CLICK);
}
