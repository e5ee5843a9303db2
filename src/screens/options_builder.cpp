/*
 * Builds the settings panel's node tree and connects it to Options. Build creates the rows first
 * and keeps the caption each one returns, then adds the Options component, hands it those
 * captions, and binds each button to a member function. Node names and creation order matter:
 * Options finds labels by path and inserts the fish rows right after the first header. Fish rows
 * are not made here; their layout is passed on as a template that Options instantiates for each
 * fish.
 */
#include "screens/options_builder.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "screens/options.h"
#include "screens/panel_style.h"
#include "tank/main_scene_controller.h"

namespace {
using namespace panel_style;

// Heights only: rows are created with a width of 0, and the scrolling frame is left to set it.
constexpr float kRowHeight = 170;
constexpr float kHeaderHeight = 120;
constexpr float kFishRowHeight = 230;

// The label is created empty; Options fills it through the "Label" child, so that name must stay.
GameObject* Header(GameObject* content, const char* name) {
  GameObject* row = GameObject::CreateUI(name, content);
  row->rectTransform()->sizeDelta = {0, kHeaderHeight};
  Text* label = UiFactory::CreateText("Label", row, "", 54, {0, 0}, TextAnchor::LowerLeft);
  label->rectTransform()->Stretch();
  // Lifts the bottom-aligned text 16 units off the row's lower edge, which puts the header nearer
  // to the rows below it than to those above.
  label->rectTransform()->SetOffsetMin({20, 16});
  label->color = kHeader;
  label->wrap = false;
  return row;
}

// A setting: the label on the left, the button with its caption on the right. `label` false: the button
// takes the whole row.
Text* SettingRow(GameObject* content, const char* name, const char* buttonName, bool label = true) {
  // Returns the button's caption rather than the row, since both Options and Bind reach the button
  // through the caption's parent.
  Image* row = UiFactory::CreatePanel(name, content, {0, kRowHeight}, kRow, 32);
  if (label) {
    Text* t = UiFactory::CreateText("Label", row->gameObject(), "", 50, {0, 0}, TextAnchor::MiddleLeft);
    t->rectTransform()->Stretch();
    t->rectTransform()->SetOffsetMin({36, 0});
    // The label stops 480 units before the right edge. The button takes up the stretch from 30 to
    // 450, so a gap of 30 remains between them.
    t->rectTransform()->SetOffsetMax({-480, 0});
  }
  Button* b = UiFactory::CreateButton(buttonName, row->gameObject(), "", {420, 120}, kRowButton);
  RectTransform* brt = b->rectTransform();
  if (label) {
    brt->SetAnchors({1, 0.5f}, {1, 0.5f});
    // The margin of 30 plus half of the 420 width puts the button's centre 240 units in from the
    // right edge.
    brt->anchoredPosition = {-30 - 210, 0};
  } else {
    // Without a label the button stretches with the row, keeping 30 units free on each side; -60
    // and 60 give it the same height of 120 as the other buttons.
    brt->SetAnchors({0, 0.5f}, {1, 0.5f});
    brt->SetOffsetMin({30, -60});
    brt->SetOffsetMax({-30, 60});
  }
  Text* caption = b->GetComponentInChildren<Text>();
  caption->fontSize = 50;
  return caption;
}

// Options looks up the children "Image", "Text" and "Button" by name when it fills a row, so these
// names are part of the contract. Picture and text stay empty until then.
void FishRow(GameObject& row) {
  row.AddComponent<Image>()->color = kRow;
  row.GetComponent<Image>()->cornerRadius = 32;
  row.rectTransform()->sizeDelta = {0, kFishRowHeight};
  Image* tile = UiFactory::CreatePanel("tile", &row, {190, 190}, Color(0.62f, 0.8f, 0.84f, 0.35f), 24);
  // Tile and picture ignore touches, so a drag that starts on them is not caught there.
  tile->raycastTarget = false;
  tile->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f});
  tile->rectTransform()->anchoredPosition = {24 + 100, 0};
  Image* picture = UiFactory::CreatePanel("Image", &row, {200, 200}, Color::White());
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  picture->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f});
  // Shares the tile's centre, 124 from the left edge. At 200 wide the picture spans 24 to 224,
  // which leaves 16 units before the text starts at 240.
  picture->rectTransform()->anchoredPosition = {24 + 100, 0};
  Text* text = UiFactory::CreateText("Text", &row, "", 44, {0, 0}, TextAnchor::MiddleLeft);
  text->rectTransform()->Stretch();
  text->rectTransform()->SetOffsetMin({240, 10});
  // The sell button covers 26 to 236 from the right edge, so the text ends 14 units before it.
  text->rectTransform()->SetOffsetMax({-250, -10});
  Button* sell = UiFactory::CreateButton("Button", &row, "", {210, 120}, Color::FromHex(0xc8642a));
  sell->rectTransform()->SetAnchors({1, 0.5f}, {1, 0.5f});
  sell->rectTransform()->anchoredPosition = {-26 - 105, 0};
  sell->GetComponentInChildren<Text>()->fontSize = 48;
}

// Connects the button above a caption to a member function of Options that takes no arguments. The
// caption must sit directly under a Button, as the result is used unchecked. The Ref is tested at
// each tap, so a tap after the panel is gone does nothing.
template <class F>
void Bind(Text* caption, Ref<Options> options, F handler) {
  auto* b = caption->gameObject()->parent()->GetComponent<Button>();
  b->AddListener([options, handler] {
    if (Options* o = options.Get()) (o->*handler)();
  });
}
}  // namespace

Options* OptionsBuilder::Build(GameObject* canvas, Main* main) {
  Frame f = BuildFrame("Options", canvas, 40, 170);
  GameObject* c = f.content;
  // Has to be the first child of the content: fish row i is moved to sibling index i + 1, directly
  // behind this header and ahead of "header2".
  Header(c, "header1");
  Header(c, "header2");
  Text* bg = SettingRow(c, "bg", "Button1");
  Text* floor = SettingRow(c, "floor", "Button1");
  Text* plant = SettingRow(c, "plant", "Button1");
  Text* deco = SettingRow(c, "deco", "Button1");
  Text* bgm = SettingRow(c, "bgm", "Button1");
  Header(c, "header3");
  Text* language = SettingRow(c, "language", "Button1");
  Text* textSize = SettingRow(c, "textSize", "Button1");
  Text* date = SettingRow(c, "date", "Button1");
  // Named "Button" and not "Button1" because Options looks for this caption under
  // "contact/Button/Text".
  Text* contact = SettingRow(c, "contact", "Button");
  Text* autoFeed = SettingRow(c, "autoFeed", "Button1");
  Text* water = SettingRow(c, "water", "Button1");
  Text* sleep = SettingRow(c, "sleep", "Button1");
  Text* moreApps = SettingRow(c, "moreApps", "Button", false);
  Text* translate = SettingRow(c, "translate", "Button", false);
  Text* transfer = SettingRow(c, "transfer", "Button", false);

  // Container and content are not assigned below; Options finds them itself in Awake.
  auto* options = f.root->AddComponent<Options>();
  options->main = main;
  options->cg = f.root->GetComponent<CanvasGroup>();
  options->bgButtonText = bg;
  options->substrateTextButtonText = floor;
  options->plantTextButtonText = plant;
  options->decoTextButtonText = deco;
  options->bgmButtonText = bgm;
  options->languageButtonText = language;
  options->dateButtonText = date;
  options->autoFeedButtonText = autoFeed;
  options->waterButtonText = water;
  options->sleepButtonText = sleep;
  options->textSizeButtonText = textSize;
  options->moreAppsButtonText = moreApps;
  options->helpTranslateButtonText = translate;
  options->transferButtonText = transfer;
  // Only the function is stored here; it runs for a row when Options rebuilds its fish list.
  options->fishRowTemplate = Template{"fishRow", FishRow, true};

  Ref<Options> self(options);
  Bind(bg, self, &Options::OnClickBG);
  Bind(floor, self, &Options::OnClickSubstrate);
  Bind(plant, self, &Options::OnClickPlant);
  Bind(deco, self, &Options::OnClickDeco);
  Bind(bgm, self, &Options::OnClickBGM);
  Bind(language, self, &Options::OnClickLanguage);
  Bind(date, self, &Options::OnClickDate);
  Bind(contact, self, &Options::OnClickContact);
  Bind(autoFeed, self, &Options::OnClickAutoFeed);
  Bind(water, self, &Options::OnClickWater);
  Bind(sleep, self, &Options::OnClickSleep);
  Bind(textSize, self, &Options::OnClickTextSize);
  Bind(moreApps, self, &Options::OnClickMoreApps);
  Bind(translate, self, &Options::OnClickHelpToTranslate);
  Bind(transfer, self, &Options::OnClickDataTransfer);
  Bind(f.backText, self, &Options::OnClickBack);
  // Comes last, once the panel is already on the canvas.
  KeepPopupInFront();
  return options;
}
