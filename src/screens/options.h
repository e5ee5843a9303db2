#pragma once
// Options: the settings screen, a scrolling panel over the tank in three sections: the player's fish (each
// can be sold while more than one is left), the decorations and music, and the general settings. A tap on a
// row's button steps its setting to the next value, stores it, applies it to the tank or the sound and
// updates the caption. Nothing is kept here: every value is read from the store when the screen opens.
//
// Scene tree (OptionsBuilder), paths under the panel's "container/Scroll View/Viewport/Content":
//   header1, fishRow0.. (Image, Text, Button/Text), header2, bg, floor, plant, deco, bgm, header3,
//   language, date, contact, autoFeed, water, sleep, moreApps, translate, transfer
//   each setting row: Label, Button1/Text (contact, moreApps, translate, transfer: Button/Text)
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_event.h"
#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween.h"
#include "state/care_rules.h"

class CanvasGroup;
class Main;
class RectTransform;
class Text;

class Options : public SceneInstance<Options> {
 public:
  // True while the screen is shown.
  static inline bool& isActive = CareRules::optionsOpen;
  static void Reset() {
    ResetTextSize();
    isActive = false;
  }
  static inline const StaticReset staticReset_{Layer::Screens, &Reset};

  static constexpr Color lockedTextColor{1, 1, 1, 0.5f};
  static constexpr const char* NEW_LINE_STRING = "\n";
  static constexpr const char* CAUTION_STATEMENT = "-----------------\n";

  Ref<Main> main;
  Ref<Text> bgButtonText, substrateTextButtonText, plantTextButtonText, decoTextButtonText, bgmButtonText;
  Ref<Text> languageButtonText, dateButtonText, autoFeedButtonText, waterButtonText, sleepButtonText;
  Ref<Text> textSizeButtonText;
  Ref<Text> moreAppsButtonText, helpTranslateButtonText, transferButtonText;
  Template fishRowTemplate;
  Ref<CanvasGroup> cg;
  Ref<RectTransform> container;
  Ref<RectTransform> content;
  std::vector<Ref<GameObject>> fishList;

  void Open();
  void Close();

  void OnLanguageChanged();
  void OnScreenRotation();
  void UpdateFishList();

  void SetBGText();
  void SetSubstrateText();
  void SetPlantText();
  void SetDecoText();
  void SetBGMText();
  void SetWaterText();
  void SetDateText();
  void SetAutoFeedText();
  void SetSleepText();
  void SetTextSizeText();

  void OnClickBG();
  void OnClickSubstrate();
  void OnClickPlant();
  void OnClickDeco();
  void OnClickBGM();
  void OnClickLanguage();
  void OnClickDate();
  void OnClickContact();
  void OnClickAutoFeed();
  void OnClickWater();
  void OnClickSleep();
  // 100 % -> 125 % -> 150 % -> 100 %: every screen's texts at once.
  void OnClickTextSize();
  // The stored text size, or at the first start the display's scale (a HiDPI screen starts larger).
  static void ApplyTextSize();
  static int TextSizePercent();
  static void ResetTextSize();  // the text size in force, back to its start
  void OnClickMoreApps();
  void OnClickHelpToTranslate();
  void OnClickDataTransfer();
  void OnClickSellFish(int32_t index);
  void SellFish(int32_t index, int32_t price);
  void OnClickBack();

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void SetLabel(const char* row, const std::string& text) const;
  static void SetCaption(Text* caption, const std::string& text, bool usable);
  static void OpenLink(const std::string& url);

  Subscription rotation_;  // the layout event, for the panel's lifetime
  TweenHandle fadeTween_, popTween_;
};
