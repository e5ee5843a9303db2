/*
 * Shows and hides the settings panel, fills its captions and turns taps into stored settings.
 * DataManager holds the values: a tap handler writes the new one there, applies it to the tank,
 * sound or screen where needed, and runs the matching caption setter, which reads it back. Awake
 * has to find the container and the content first, since layout and row lookups go through those
 * two refs. A language change reruns the caption setters and rebuilds the fish rows, and opening
 * the panel does the same, so the captions follow changes made while it was closed.
 */
#include "screens/options.h"

#include <algorithm>

#include "clock/time_server.h"
#include "core/settings.h"
#include "platform/audio/audio_listener.h"
#include "platform/device/device.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/ui/ui.h"
#include "screens/contact_mail.h"
#include "screens/link_opener.h"
#include "screens/panel_style.h"
#include "screens/popup_window.h"
#include "screens/screens_hooks.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "services/sound_manager.h"
#include "state/data_manager.h"
#include "tank/main_scene_controller.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
constexpr const char* kContentPath = "Scroll View/Viewport/Content";

void ClickSound() {
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
}

// A stored choice outside 0..count (an edited or foreign save file) reads as 0 here: it shows as "None" and
// the next tap steps on from 0. The stored value stays as it is until the player changes it.
bool InTable(int32_t v, int32_t count) {
  // The upper bound is included because 0 is the empty choice and the real entries run from 1 to
  // `count`: with a count of 5, the values 0 to 5 pass and 6 does not.
  return v >= 0 && v <= count;
}

// x + 1, or 0 once that exceeds `limit`.
int32_t NextChoice(int32_t x, int32_t count, int32_t limit) {
  // With a count of 5 and a limit of 3, a stored 2 steps to 3, 3 wraps to 0, and a foreign 9 is
  // taken as 0 and steps to 1. A limit of 0 gives 0 for every input.
  const int32_t next = (InTable(x, count) ? x : 0) + 1;
  return next > std::min(count, limit) ? 0 : next;
}

const std::string& NoneText() {
  // Entry 0 of the substrate names supplies the "None" caption for the plant, decoration and
  // background rows as well.
  return LanguageHelper::GetSubstrateName(0);
}
}  // namespace

// Container and content are found by name here, so renaming those nodes in the builder leaves both
// refs empty and the layout and row lookups do nothing. The panel deactivates itself last, after
// the lookups and the subscription, and stays hidden until Open.
void Options::Awake() {
  ApplyTextSize();
  if (!cg) cg = GetComponent<CanvasGroup>();
  if (GameObject* c = gameObject()->FindChild("container")) {
    container = c->rectTransform();
    if (GameObject* list = c->FindChild(kContentPath)) content = list->rectTransform();
  }
  Ref<Options> self(this);
  // The handler holds a Ref and checks it on each event instead of capturing `this`, so an event
  // that finds the panel gone does nothing.
  rotation_ = UIManager::OnScreenRotation.Subscribe([self] {
    if (Options* o = self.Get()) o->OnScreenRotation();
  });
  gameObject()->SetActive(false);
}

// Layout and captions are brought up to date before the animation starts, because nothing
// refreshes them while the panel is closed.
void Options::Open() {
  isActive = true;
  gameObject()->SetActive(true);
  OnScreenRotation();
  OnLanguageChanged();
  if (CanvasGroup* group = cg.Get()) {
    group->alpha = 0;
    // A tween left from an earlier opening is stopped first; otherwise two of them would write the
    // same alpha, and the same goes for the scale below.
    fadeTween_.Stop();
    fadeTween_ = Tween::Fade(gameObject(), 1, 0.2f);
  }
  if (GameObject* c = container ? container->gameObject() : nullptr) {
    c->transform().localScale = Vector3(0.3f);
    popTween_.Stop();
    popTween_ = Tween::Scale(c, Vector3(1), 0.2f).From(Vector3(0.3f)).SetEase(Ease::OutCubic);
  }
  // Back to the top of the list (the content is anchored by its top edge).
  if (content) {
    content->anchoredPosition = {0, 0};
    content->localPosition = {0, 0, 0};
    // A list still gliding from an earlier swipe would carry the content away from the top again,
    // so its motion is ended too.
    if (auto* scroll = content->GetComponentInParent<ScrollRect>()) scroll->StopMovement();
  }
}

void Options::Close() {
  gameObject()->SetActive(false);
  isActive = false;
}

// Clears the flag also when the panel is deactivated by some way other than Close.
void Options::OnDisable() {
  isActive = false;
}

// Only the vertical offsets change; the horizontal ones are read back and kept. With a bottom
// margin of 30 the lower edge sits 170 above the bottom anchor. FitFrame comes last, as it works
// on the rectangle set here.
void Options::OnScreenRotation() {
  RectTransform* rt = container.Get();
  if (!rt) return;
  rt->SetOffsetMin({rt->offsetMin().x, UIManager::bottomMargin + 140});
  rt->SetOffsetMax({rt->offsetMax().x, -UIManager::topMargin});
  panel_style::FitFrame(rt, UIManager::isPortrait);
}

// Finds the label by its path under the content, such as "bg/Label". A row that does not exist is
// skipped silently, so a name mistyped here or in the builder shows up only as an empty label.
void Options::SetLabel(const char* row, const std::string& text) const {
  GameObject* g = content ? content->gameObject()->FindChild(std::string(row) + "/Label") : nullptr;
  if (Text* t = g ? g->GetComponent<Text>() : nullptr) t->text = text;
}

// The caption must be a direct child of its button, because the button is reached through the
// parent. A locked row keeps its text but turns half transparent and stops taking taps, so its
// click handler needs no check of its own.
void Options::SetCaption(Text* caption, const std::string& text, bool usable) {
  if (!caption) return;
  caption->text = text;
  caption->color = usable ? Color::White() : lockedTextColor;
  if (GameObject* button = caption->gameObject()->parent()) {
    if (auto* b = button->GetComponent<Button>()) b->interactable = usable;
  }
}

void Options::OnLanguageChanged() {
  using LH = LanguageHelper;
  // Any stored language other than "en" shows the Japanese caption, which matches OnClickLanguage:
  // from such a value the next tap goes to "en".
  if (Text* t = languageButtonText.Get()) t->text = DataManager::language == "en" ? "English" : "日本語 Japanese";
  // The first item is the row's node name and must match the name the builder gives it. A new row
  // with a label needs an entry here, or its label stays blank.
  static constexpr std::pair<const char*, TextType> kLabels[] = {
      {"header1", TextType::OptionsFishList},   {"header2", TextType::OptionsDecorations},
      {"bg", TextType::OptionsBackground},      {"floor", TextType::OptionsSubstrate},
      {"plant", TextType::OptionsPlant},        {"deco", TextType::OptionsDeco},
      {"header3", TextType::BtnOptions},        {"language", TextType::OptionsLanguage},
      {"date", TextType::OptionsDate},          {"contact", TextType::OptionsInquiry},
      {"autoFeed", TextType::OptionsAutoFeed},  {"water", TextType::OptionsWater},
      {"sleep", TextType::OptionsDisplaySleep}, {"textSize", TextType::OptionsTextSize},
  };
  for (const auto& [row, type] : kLabels) SetLabel(row, LH::GetText(type));
  // The music row's label is the game's own choice: the background-music word of both languages.
  SetLabel("bgm", DataManager::language == "ja" ? "BGM" : "Music");
  auto caption = [this](const char* path, TextType type) {
    GameObject* g = content ? content->gameObject()->FindChild(path) : nullptr;
    if (Text* t = g ? g->GetComponent<Text>() : nullptr) t->text = LanguageHelper::GetText(type);
  };
  caption("contact/Button/Text", TextType::OptionsMail);
  if (Text* t = moreAppsButtonText.Get()) t->text = LH::GetText(TextType::OptionsMoreApps);
  if (Text* t = helpTranslateButtonText.Get()) t->text = LH::GetText(TextType::HelpToTranslate);
  if (Text* t = transferButtonText.Get()) t->text = LH::GetText(TextType::TransferBtn);
  if (GameObject* back = container ? container->gameObject()->FindChild("BtnBack/Text") : nullptr) {
    if (Text* t = back->GetComponent<Text>()) t->text = LH::GetText(TextType::BtnBack);
  }
  SetBGText();
  SetSubstrateText();
  SetPlantText();
  SetDecoText();
  SetBGMText();
  SetWaterText();
  SetDateText();
  SetAutoFeedText();
  SetSleepText();
  SetTextSizeText();
  // The fish rows hold translated text of their own, so they are rebuilt instead of being
  // relabelled.
  UpdateFishList();
}

// ---- captions ----------------------------------------------------------------------------------------------

void Options::SetBGText() {
  // Backgrounds count from 0 with no empty choice, so the last valid index is BACKGROUND_NUM - 1.
  // The button needs at least two available backgrounds, while the rows with an empty choice can
  // already step between 0 and 1 when one entry is available.
  const int32_t bg = DataManager::bg_type;
  const bool known = bg >= 0 && bg < DataManager::BACKGROUND_NUM;
  SetCaption(bgButtonText.Get(), known ? LanguageHelper::GetBGName(bg) : NoneText(), DataManager::BackgroundMax > 1);
}

void Options::SetSubstrateText() {
  const int32_t v = DataManager::substrate;
  SetCaption(substrateTextButtonText.Get(),
             InTable(v, DataManager::SUBSTRATE_NUM) ? LanguageHelper::GetSubstrateName(v) : NoneText(),
             DataManager::SubstrateMax > 0);
}

void Options::SetPlantText() {
  const int32_t v = DataManager::plant;
  SetCaption(plantTextButtonText.Get(),
             InTable(v, DataManager::PLANT_NUM) ? LanguageHelper::GetPlantName(v) : NoneText(),
             DataManager::PlantMax > 0);
}

void Options::SetDecoText() {
  const int32_t v = DataManager::deco;
  SetCaption(decoTextButtonText.Get(), InTable(v, DataManager::DECO_NUM) ? LanguageHelper::GetDecoName(v) : NoneText(),
             DataManager::DecoMax > 0);
}

void Options::SetBGMText() {
  const int32_t v = DataManager::BGM;
  // 0 means no music. Tracks count from 1, and the number itself is put into the caption.
  const bool playing = v >= 1 && v <= DataManager::BGM_NUM;
  SetCaption(bgmButtonText.Get(),
             playing ? CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsBackgroundType), v) : "OFF",
             true);
}

void Options::SetWaterText() {
  SetCaption(waterButtonText.Get(), DataManager::waterSound ? "ON" : "OFF", true);
}

void Options::SetDateText() {
  // Only 0 shows the date in clock mode, so any other stored value reads as OFF.
  SetCaption(dateButtonText.Get(), DataManager::date_format == 0 ? "ON" : "OFF", true);
}

void Options::SetAutoFeedText() {
  // Three states are told apart: 0 locks the button, 1 is available but off, 2 is on.
  SetCaption(autoFeedButtonText.Get(), DataManager::AutoFeed == 2 ? "ON" : "OFF", DataManager::AutoFeed > 0);
}

void Options::SetSleepText() {
  SetCaption(sleepButtonText.Get(),
             LanguageHelper::GetText(DataManager::NeverSleep ? TextType::OptionsNeverSleep : TextType::OptionsFollowOS),
             true);
}

void Options::SetTextSizeText() {
  SetCaption(textSizeButtonText.Get(),
             CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsTextSizeValue),
                                     TextSizePercent()),
             true);
}

// Returns the size in force, not just the stored one, so the caption, the scale and the next tap
// agree even before the player has chosen. A display scale of 1.5 gives 125, and 2 gives 150.
int Options::TextSizePercent() {
  const int stored = DataManager::TextSize;
  if (stored == 100 || stored == 125 || stored == 150) return stored;
  // Not chosen yet: as large as the display's scale asks for.
  const float s = Device::Get().displayScale();
  return s >= 1.75f ? 150 : s >= 1.2f ? 125 : 100;
}

void Options::ResetTextSize() {
  Text::SetScale(1);
}

void Options::ApplyTextSize() {
  // The divisor is a float on purpose: 125 / 100 in integers would give 1 instead of 1.25.
  Text::SetScale(TextSizePercent() / 100.f);
}

void Options::OnClickTextSize() {
  // Steps from the size being shown. With nothing stored and a display scale of 1.5, the first tap
  // goes from 125 to 150 and stores it; the next one returns to 100.
  DataManager::TextSize = TextSizePercent() >= 150 ? 100 : TextSizePercent() + 25;
  ApplyTextSize();
  SetTextSizeText();
  ClickSound();
}

// ---- decorations and music ---------------------------------------------------------------------------------

void Options::OnClickBG() {
  const int32_t bg = DataManager::bg_type;
  // The limit is a number of entries here, not the highest value, hence `>=` below: with 4
  // available backgrounds, index 3 wraps to 0.
  const int32_t limit = std::min<int32_t>(DataManager::BACKGROUND_NUM, DataManager::BackgroundMax);
  const int32_t next = (bg >= 0 && bg < DataManager::BACKGROUND_NUM ? bg : 0) + 1;
  DataManager::bg_type = next >= limit ? 0 : next;
  if (Main* m = main.Get()) m->UpdateBG();
  SetBGText();
  ClickSound();
}

void Options::OnClickSubstrate() {
  DataManager::substrate = NextChoice(DataManager::substrate, DataManager::SUBSTRATE_NUM, DataManager::SubstrateMax);
  if (Main* m = main.Get()) m->UpdateSubstrate();
  SetSubstrateText();
  ClickSound();
}

void Options::OnClickPlant() {
  DataManager::plant = NextChoice(DataManager::plant, DataManager::PLANT_NUM, DataManager::PlantMax);
  if (Main* m = main.Get()) m->UpdatePlant();
  SetPlantText();
  ClickSound();
}

void Options::OnClickDeco() {
  DataManager::deco = NextChoice(DataManager::deco, DataManager::DECO_NUM, DataManager::DecoMax);
  if (Main* m = main.Get()) m->UpdateDeco();
  SetDecoText();
  ClickSound();
}

void Options::OnClickBGM() {
  SoundManager* sm = SoundManager::instance();
  // This silences the water as well as the music, so the water is started again below if it is
  // switched on. The click comes at the end, where this call cannot cut it off.
  if (sm) sm->StopAll();
  const int32_t next = NextChoice(DataManager::BGM, DataManager::BGM_NUM, DataManager::BGMMax);
  DataManager::BGM = next;
  // The stored track number is used directly as a SoundType, so the tracks must keep the values 1
  // to BGM_NUM in that enum.
  if (sm && next != 0) sm->Play(static_cast<SoundType>(next), SoundManager::BACKGROUND);
  if (sm && DataManager::waterSound) sm->Play(SoundType::WATER, SoundManager::BACKGROUND);
  SetBGMText();
  AudioListener::SetVolume(1);
  ClickSound();
}

// ---- general settings --------------------------------------------------------------------------------------

void Options::OnClickLanguage() {
  DataManager::language = DataManager::language == "en" ? "ja" : "en";
  OnLanguageChanged();
  // The panel renews its own texts first; the rest of the interface is told separately.
  if (UIManager* ui = UIManager::instance()) ui->OnLanguageChanged();
  ClickSound();
}

void Options::OnClickDate() {
  const int32_t next = DataManager::date_format + 1;
  // Switches between 0 (on) and -1 (off): 0 + 1 is above 0 and becomes -1, and -1 + 1 gives 0. A
  // stored positive value also becomes -1.
  DataManager::date_format = next > 0 ? -1 : next;
  SetDateText();
  ClickSound();
}

void Options::OnClickAutoFeed() {
  {
    SaveBatch batch;  // switched off, the satiety falls from the floor it was held at
    // Must run before the flag changes, while the satiety is still held by the old setting.
    DataManager::satiety_rate.StoreAutoFeedFloor();
    DataManager::AutoFeed = DataManager::AutoFeed == 2 ? 1 : 2;
  }
  SetAutoFeedText();
  ClickSound();
}

void Options::OnClickWater() {
  DataManager::waterSound = !DataManager::waterSound;
  if (SoundManager* sm = SoundManager::instance()) {
    if (DataManager::waterSound) {
      sm->Play(SoundType::WATER, SoundManager::BACKGROUND);
    } else {
      sm->Stop(SoundType::WATER);
    }
  }
  SetWaterText();
  AudioListener::SetVolume(1);
  ClickSound();
}

void Options::OnClickSleep() {
  DataManager::NeverSleep = !DataManager::NeverSleep;
  SetSleepText();
  const int timeout = DataManager::NeverSleep ? Screen::NeverSleep : Screen::SystemSetting;
  // The same timeout goes both to the engine's screen setting and to the device, so the two must
  // be changed together.
  Screen::SetSleepTimeout(timeout);
  Device::Get().ApplySleepTimeout(timeout);
  ClickSound();
}

void Options::OpenLink(const std::string& url) {
  LinkOpener::Open(url);
}

void Options::OnClickMoreApps() {
  AnalyticsManager::Log("ClickMoreApps");
  OpenLink(Settings::Get().moreAppsUrl);
  ClickSound();
}

void Options::OnClickHelpToTranslate() {
  AnalyticsManager::Log("ClickHelpToTranslate");
  OpenLink(Settings::Get().translateUrl);
  ClickSound();
}

void Options::OnClickDataTransfer() {
  AnalyticsManager::Log("ClickDataTransfer");
  // The hook may be unset; the tap is then logged and clicks but opens nothing.
  if (ScreensHooks::openDataTransfer) ScreensHooks::openDataTransfer();
  ClickSound();
}

void Options::OnClickContact() {
  OpenLink(ContactMail::FromGame().Link());
  ClickSound();
}

void Options::OnClickBack() {
  // The main screen closes the panel and hands the menu back; a scene without it just closes the panel.
  if (UIManager* ui = UIManager::instance()) {
    // This path does not call Close or play the click here; both are left to the main screen.
    ui->OnClickOptionsClose(true);
  } else {
    UIManager::SetMouseDownTime();
    Close();
    ClickSound();
  }
}
