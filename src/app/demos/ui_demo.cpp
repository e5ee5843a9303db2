// --demo ui: the UI toolkit over the scene - a rounded panel with the status line in English and Japanese
// (with its colour and size tags), buttons, a scroll list of 31 rows and a code input field.
#include <algorithm>
#include <string>
#include <vector>

#include "app/demo_registry.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "state/catalogue.h"

namespace {
// Lays out a fixed panel of widgets over the tank scene and reports what the user does with them.
// BuildUiDemo creates the canvas and panel, then uses Place to stack the widgets downwards from
// the panel's top edge. The button, row and input callbacks share one notice text, which shows the
// latest action, and also write it to the log. DemoFit sits on the canvas and refits it and the
// panel every frame, so a resized window needs no rebuild.
const char* kStatusEnglish =
    "<color=#aacccc>Day</color> 12\n<color=#aacccc>Gold</color> 1,250<color=#aacccc>G\nSize</color> "
    "38.5<color=#aacccc>mm\nCleanness</color> 87<color=#aacccc><size=60>%</size>\nSatiety</color> "
    "64<color=#aacccc><size=60>%</size></color>";
// Colour spans may run over a line break, where the unit ending one line and the label starting
// the next share a tag. Keep the tags paired when editing.
const char* kStatusJapanese =
    "<color=#aacccc>飼育日数</color> 12<color=#aacccc>日</color>\n<color=#aacccc>所持金</color> "
    "1,250<color=#aacccc>G\n体長</color> 38.5<color=#aacccc>mm\n清潔</color> 87<color=#aacccc>%\n満腹</color> "
    "64<color=#aacccc>%</color>";

const Color kPanel = Color::FromHex(0x0b3d42, 0.8f);
const Color kRow = Color::FromHex(0x14606a, 0.95f);
const Color kGold = Color::FromHex(0xffc94a);

// Position is the middle of the widget's top edge, measured from the anchor, with negative y going
// down. The notice at -560 and 60 high thus ends at 620, above the buttons at -640. Both anchors
// coincide, so size is the real size and replaces the one given at creation.
RectTransform* Place(Component* c, Vector2 anchor, Vector2 position, Vector2 size) {
  RectTransform* rt = c->rectTransform();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = {0.5f, 1};
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

// Keeps the canvas fitted as the window turns: the reference resolution and fitted side follow the shape
// (9:16 and taller by width, wider portrait by height; 16:9 and wider landscape by height, narrower by
// width), and the panel shrinks to fit a landscape screen.
class DemoFit : public Component {
 public:
  Ref<RectTransform> panel;

 protected:
  // Needs the CanvasScaler and Canvas on its own object. A 3:4 window fits by height, a 5:4 one by
  // width.
  void LateUpdate() override {
    auto* scaler = GetComponent<CanvasScaler>();
    const float r = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    const bool portrait = r < 1;
    scaler->referenceResolution = portrait ? Vector2(1080, 1920) : Vector2(1920, 1080);
    scaler->fit = portrait ? (r <= 0.5625f ? CanvasScaler::Fit::Width : CanvasScaler::Fit::Height)
                           : (r >= 16.f / 9.f ? CanvasScaler::Fit::Height : CanvasScaler::Fit::Width);
    if (panel) {
      // The 1880 is the panel's 1800 plus a margin of 80. A canvas 1080 high gives a scale of
      // 0.57, and one 1920 high is capped at 1.
      const float s = std::min(1.f, GetComponent<Canvas>()->size().y / 1880.f);
      panel->localScale = {s, s, 1};
    }
  }
};

// Ignores its arguments and gives the tank builder none, so that demo uses its default fish.
void BuildUiDemo(const std::vector<std::string>&) {
  // The tank viewer's scene, when linked in, is what the panel floats over.
  if (const DemoRegistry::Builder* tank = DemoRegistry::Find("tank")) (*tank)({});
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  Image* panel = UiFactory::CreatePanel("Panel", canvas, {1000, 1800}, kPanel, 56);
  canvas->AddComponent<DemoFit>()->panel = panel->rectTransform();

  Text* title = UiFactory::CreateText("Title", panel->gameObject(), "Goldfish status  金魚のようす", 60, {0, 0});
  // Spans -380 to 460 across, so its left edge meets the right edge of the coin, which covers -460
  // to -380.
  Place(title, {0.5f, 1}, {40, -40}, {840, 90});
  title->color = kGold;

  // A packaged picture: the gold coin beside the title.
  if (Sprite* coin = Sprite::Load("sprites/coin.png")) {
    Image* icon = UiFactory::CreatePanel("Coin", panel->gameObject(), {0, 0}, Color::White());
    icon->sprite = coin;
    icon->preserveAspect = true;
    Place(icon, {0.5f, 1}, {-420, -40}, {80, 90});
  }

  Text* english =
      UiFactory::CreateText("StatusEnglish", panel->gameObject(), kStatusEnglish, 56, {0, 0}, TextAnchor::UpperLeft);
  Place(english, {0.5f, 1}, {-225, -170}, {430, 380});
  Text* japanese =
      UiFactory::CreateText("StatusJapanese", panel->gameObject(), kStatusJapanese, 56, {0, 0}, TextAnchor::UpperLeft);
  Place(japanese, {0.5f, 1}, {245, -170}, {430, 380});

  // Starts empty. The callbacks below hold a plain pointer to it, so it must live as long as the
  // widgets that write to it.
  Text* notice = UiFactory::CreateText("Notice", panel->gameObject(), "", 44, {0, 0});
  Place(notice, {0.5f, 1}, {0, -560}, {900, 60});
  notice->color = Color::FromHex(0xaacccc);

  Button* ok = UiFactory::CreateButton("OK", panel->gameObject(), "OK", {420, 130});
  Place(ok, {0.5f, 1}, {-225, -640}, {420, 130});
  Button* cancel =
      UiFactory::CreateButton("Cancel", panel->gameObject(), "キャンセル", {420, 130}, Color::FromHex(0x5a6b70));
  Place(cancel, {0.5f, 1}, {225, -640}, {420, 130});
  ok->AddListener([notice] {
    notice->text = "OK pressed  OKが押されました";
    Debug::Log("ui demo: OK");
  });
  cancel->AddListener([notice] {
    notice->text = "Cancelled  キャンセルしました";
    Debug::Log("ui demo: Cancel");
  });

  InputField* field =
      UiFactory::CreateInputField("InputField", panel->gameObject(), "Enter the code  コードを入力", {900, 120});
  Place(field, {0.5f, 1}, {0, -810}, {900, 120});
  field->characterLimit = 16;
  field->onEndEdit = [notice](const std::string& code) {
    notice->text = "Code: " + code;
    Debug::Log("ui demo: code " + code);
  };

  ScrollRect* scroll = UiFactory::CreateScrollView("Scroll View", panel->gameObject(), {900, 820});
  // Runs from 960 to 1760 below the panel's top, leaving 40 free at the bottom. The height of 800
  // set here replaces the 820 above.
  Place(scroll, {0.5f, 1}, {0, -960}, {900, 800});
  GameObject* content = UiFactory::ContentOf(scroll);
  auto* layout = content->GetComponent<VerticalLayoutGroup>();
  layout->spacing = 12;
  layout->paddingTop = layout->paddingBottom = 8;
  // Labels count from 1, whereas kind ids start at 0. With spacing and padding, 31 rows need 31 *
  // 110 + 30 * 12 + 16 = 3786 units, far more than the view shows, so the list scrolls.
  for (int i = 1; i <= catalogue::FISH_TYPE_NUM; ++i) {
    const std::string label = "Fish " + std::to_string(i) + "  金魚 " + std::to_string(i) + "号";
    Button* row = UiFactory::CreateButton("Button" + std::to_string(i), content, label, {0, 110}, kRow, 24);
    row->rectTransform()->sizeDelta.y = 110;
    row->GetComponentInChildren<Text>()->fontSize = 48;
    // The row number is captured by value, because the loop variable is gone by the time a row is
    // pressed.
    row->AddListener([notice, i] {
      notice->text = "Row " + std::to_string(i) + "  " + std::to_string(i) + "行目";
      Debug::Log("ui demo: row " + std::to_string(i));
    });
  }
}

// Runs during static initialisation. The tank demo is looked up only when the builder runs, so the
// order in which the files register doesn't matter.
const bool registered = DemoRegistry::Register("ui", BuildUiDemo);
}  // namespace
