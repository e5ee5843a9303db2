/*
 * Builds the main screen's object tree and hands the UIManager references to the parts that other
 * classes drive later. Build makes the status strip first, because the prompt and both hands
 * become its children, and the network notice before the menu, because the menu keeps a reference
 * to it. The menu in turn must exist before the cleaning hand, which points at one of its buttons.
 * Several positions set here are starting values only: MainScreenLayout and Menu overwrite them
 * when they lay the screen out.
 */
#include "screens/main_screen_builder.h"

#include <filesystem>

#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui.h"
#include "screens/alpha_follower.h"
#include "screens/battery_display.h"
#include "screens/battery_level.h"
#include "screens/clock_text.h"
#include "screens/fish_select_popup.h"
#include "screens/hand_instruction.h"
#include "screens/menu.h"
#include "screens/screen_style.h"
#include "screens/ui_manager.h"
#include "tank/ripple.h"

namespace {
// Both anchors get the same point, so `size` is the element's real size and does not stretch with
// its parent. With anchor and pivot at {0.5, 1}, a position of {0, -375} hangs the element's top
// edge 375 units below the parent's top centre.
RectTransform* Place(GameObject* g, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
  // The result is used unchecked, so `g` must be a UI object that has a RectTransform.
  RectTransform* rt = g->rectTransform();
  rt->SetAnchors(anchor, anchor);
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// A picture that takes no taps and keeps its proportions within `size`. Callers that need it
// elsewhere than the default place call Place or Stretch on the result.
Image* Picture(const std::string& name, GameObject* parent, const std::string& file, Vector2 size) {
  Image* image = UiFactory::CreatePanel(name, parent, size, Color::White());
  image->sprite = Sprite::Load(file);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

// Leaves the strip in ui->statusObject, which Build reads straight afterwards. MainScreenLayout
// later shifts the strip by the safe-area margins through ui->statusRT.
void BuildStatus(UIManager* ui, GameObject* canvas) {
  GameObject* status = GameObject::CreateUI("status", canvas);
  RectTransform* rt = status->rectTransform();
  // Anchored to both upper corners, the strip follows the canvas width: in the sizeDelta below, 0
  // means no difference from that width and 420 is the height.
  rt->SetAnchors({0, 1}, {1, 1});
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, 420};
  ui->statusCG = status->AddComponent<CanvasGroup>();
  Image* panel = UiFactory::CreatePanel("panel", status, {0, 0}, screen_style::kPanel, 40);
  panel->raycastTarget = false;
  // Clear of the prompt line, which stands 375 below the top in portrait.
  Place(panel->gameObject(), {0, 1}, {0, 1}, {24, -24}, {450, 352});
  Text* stats = UiFactory::CreateText("statsText", panel->gameObject(), "", 44, {0, 0}, TextAnchor::UpperLeft);
  // The text stretches with the panel, less its insets: 450 by 352 leaves 400 wide (32 left, 18
  // right) and 304 high (26 below, 22 above).
  stats->rectTransform()->SetAnchors({0, 0}, {1, 1});
  stats->rectTransform()->SetOffsetMin({32, 26});
  stats->rectTransform()->SetOffsetMax({-18, -22});
  stats->lineSpacing = 0.95f;
  // The status row's markup ("<size=60>%</size>") was written for a larger text: taken at this size it makes
  // the sign smaller than the digits, as meant.
  stats->markupSize = 80;
  stats->bestFit = true;
  stats->raycastTarget = false;
  ui->statusObject = status;
  ui->statusRT = rt;
  ui->statsText = stats;
  status->SetActive(false);  // the stored mode's panels come up at start-up
}

// The prompt belongs to the status panel: it goes with it in clock mode and behind the shop and settings.
void BuildPrompt(UIManager* ui, GameObject* status) {
  // A dark band behind the line keeps it readable over a light background; it fades with the text.
  Image* band = UiFactory::CreatePanel("promptBand", status, {0, 0}, Color(0.02f, 0.12f, 0.15f, 0.6f), 40);
  band->raycastTarget = false;
  // Created after the band, so that as the later sibling it is drawn in front of it.
  Text* prompt = UiFactory::CreateText("promptText", status, "", 50, {1000, 170});
  Place(prompt->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -375}, {1000, 170});
  prompt->color = screen_style::kPrompt;
  prompt->raycastTarget = false;
  prompt->gameObject()->SetActive(false);
  // The UIManager gets no reference to the band. The prompt starts inactive while the band object
  // stays active, so the band depends on this follower to go with the text.
  band->gameObject()->AddComponent<AlphaFollower>()->source = prompt;
  ui->promptText = prompt;
}

// The battery is a child of the clock text, so it moves along wherever the text is placed.
// ClockText and BatteryDisplay sit on the full-screen clock object and are handed the parts they
// work on.
void BuildClock(UIManager* ui, GameObject* canvas) {
  GameObject* clock = GameObject::CreateUI("clock", canvas);
  clock->rectTransform()->Stretch();
  ui->clockCG = clock->AddComponent<CanvasGroup>();
  ui->clockCG->blocksRaycasts = false;  // a tap anywhere leaves clock mode
  Text* tm = UiFactory::CreateText("ClockText", clock, "", 150, {1400, 260});
  // The width of 1600 given here replaces the 1400 from the line above.
  Place(tm->gameObject(), {0.5f, 1}, {0.5f, 1}, {0, -233}, {1600, 260});
  tm->wrap = false;
  tm->raycastTarget = false;
  auto* clockText = clock->AddComponent<ClockText>();
  clockText->tm = tm;
  clockText->tmRT = tm->rectTransform();

  // The battery under the clock: outline with its level bar, the charging bolt and the percentage.
  GameObject* battery = GameObject::CreateUI("battery", tm->gameObject());
  // Hung by its top centre from the text's lower edge, 10 units down. The scale of 1.5 below makes
  // the 112 by 48 battery appear as 168 by 72.
  Place(battery, {0.5f, 0}, {0.5f, 1}, {0, -10}, {112, 48});
  battery->transform().localScale = {1.5f, 1.5f, 1};
  Picture("outline", battery, "sprites/battery.png", {112, 48})->rectTransform()->Stretch();
  Image* bar = UiFactory::CreatePanel("bar", battery, {76, 32}, screen_style::kBattery, 3);
  bar->raycastTarget = false;
  // The pivot is the lower-left corner, so a change of width through ui->batteryRT moves only the
  // right end. At full size, 76 by 32 at {8, 8} leaves 8 units above and below and 28 at the
  // right.
  Place(bar->gameObject(), {0, 0}, {0, 0}, {8, 8}, {76, 32});
  Image* bolt = Picture("charging", battery, "sprites/charging.png", {44, 44});
  // Anchored to the right edge with its pivot on its own left side, the bolt stands 6 units
  // outside the battery. The percentage mirrors this on the left, 10 units out.
  Place(bolt->gameObject(), {1, 0.5f}, {0, 0.5f}, {6, 0}, {44, 44});
  bolt->gameObject()->SetActive(false);
  Text* level = UiFactory::CreateText("level", battery, "", 30, {220, 48}, TextAnchor::MiddleRight);
  Place(level->gameObject(), {0, 0.5f}, {1, 0.5f}, {-10, 0}, {220, 48});
  level->raycastTarget = false;
  level->gameObject()->AddComponent<BatteryLevel>()->batteryText = level;
  clock->AddComponent<BatteryDisplay>()->battery = battery;

  ui->clockObject = clock;
  ui->batteryRT = bar->rectTransform();
  ui->chargingObject = bolt->gameObject();
  clock->SetActive(false);
}

// The notice is returned as well as wired, since the UIManager gets only its text and
// RectTransform while the menu needs the object itself to see whether it is active.
GameObject* BuildNetError(UIManager* ui, GameObject* canvas) {
  GameObject* notice = GameObject::CreateUI("netError", canvas);
  // The height of 130 is matched by Menu::OnScreenRotation, which raises the bar from 140 to 270
  // while the notice is active. Change both together.
  Place(notice, {0.5f, 0}, {0.5f, 0}, {0, 0}, {1040, 130});
  Image* back = UiFactory::CreatePanel("panel", notice, {0, 0}, Color::FromHex(0x5a1e1e, 0.85f), 24);
  back->rectTransform()->Stretch();
  back->raycastTarget = false;
  Text* text = UiFactory::CreateText("netErrorText", notice, "", 34, {0, 0});
  text->rectTransform()->Stretch();
  text->raycastTarget = false;
  notice->SetActive(false);
  ui->netErrorText = text;
  ui->netErrorRT = notice->rectTransform();
  return notice;
}

// One table supplies each button's name, icon and action. The names are also the keys by which the
// loop assigns the Menu's fields, so renaming an entry here alone leaves its field empty and the
// Menu no longer positions that button.
Menu* BuildMenu(UIManager* ui, GameObject* canvas, GameObject* notice) {
  GameObject* bar = GameObject::CreateUI("menu", canvas);
  // The bar has no size of its own; it is the origin from which the Menu offsets the buttons.
  Place(bar, {0.5f, 0}, {0.5f, 0.5f}, {0, 140}, {0, 0});
  ui->menuCG = bar->AddComponent<CanvasGroup>();
  // The listeners hold this reference and test it, so a tap that comes after the UIManager is gone
  // does nothing.
  Ref<UIManager> self(ui);
  struct Entry {
    const char* name;
    const char* icon;
    std::function<void(UIManager&)> click;
  };
  const Entry entries[] = {
      {"cleanup", "sprites/icon_cleanup.png", [](UIManager& u) { u.OnClickCleanup(); }},
      {"shop", "sprites/icon_shop.png", [](UIManager& u) { u.OnClickShop(true); }},
      {"options", "sprites/icon_options.png", [](UIManager& u) { u.OnClickOptions(true); }},
      {"clock", "sprites/icon_clock.png", [](UIManager& u) { u.OnClickMenuClock(true); }},
  };
  Menu* menu = bar->AddComponent<Menu>();
  for (const Entry& e : entries) {
    Button* b = UiFactory::CreateButton(e.name, bar, "", {236, 206}, screen_style::kButton, 36);
    Picture("Icon", b->gameObject(), e.icon, {104, 104});
    // CreateButton makes the caption itself, so it has to be looked up here to keep it from
    // catching taps meant for the button.
    if (Text* t = b->GetComponentInChildren<Text>(true)) t->raycastTarget = false;
    // Copied, because `e` refers to the local table, which no longer exists when a tap arrives.
    auto click = e.click;
    b->AddListener([self, click] {
      if (self) click(*self.Get());
    });
    RectTransform* rt = b->rectTransform();
    // Made a std::string so that the comparisons below compare text and not pointers.
    const std::string name = e.name;
    if (name == "cleanup") menu->cleanup = rt;
    if (name == "shop") menu->shop = rt;
    if (name == "options") menu->options = rt;
    if (name == "clock") menu->clock = rt;
  }
  menu->menuRT = bar->rectTransform();
  menu->errorNotice = notice;
  ui->menuObject = bar;
  ui->menuRT = bar->rectTransform();
  bar->SetActive(false);  // the stored mode's panels come up at start-up
  return menu;
}

// Build passes the status strip as `canvas`, so the hands disappear together with it. The hand
// comes back inactive and without a target; the caller sets target, offsets and angles, and
// HandInstruction::Show brings it up.
HandInstruction* BuildHand(GameObject* canvas, const char* name) {
  Image* image = Picture(name, canvas, "sprites/hand.png", {150, 150});
  RectTransform* rt = image->rectTransform();
  // HandInstruction::Update subtracts the parent's lower-left corner from the target point, so any
  // other anchor would shift the hand away from its target.
  rt->SetAnchors({0, 0}, {0, 0});  // positions are canvas units from the bottom-left
  rt->pivot = {0.5f, 1};           // the fingertip
  auto* hand = image->gameObject()->AddComponent<HandInstruction>();
  image->gameObject()->SetActive(false);
  return hand;
}

// When the picture cannot be loaded, the material is still returned, only without a texture, so
// the result is never null.
std::shared_ptr<Material> ParticleMaterial(const std::string& sprite) {
  auto material = std::make_shared<Material>(ShaderKind::Transparent);
  material->fog = false;
  const auto path = std::filesystem::path(Application::resourcesPath()) / sprite;
  if (auto tex = Texture::LoadFromFile(path.string())) material->SetMainTexture(tex);
  return material;
}

// The ring where the player tapped: the tank's ripple on the packaged picture, growing from 0.3.
Template RippleTemplate() {
  Template t;
  t.name = "ripple";
  t.ui = true;
  // The function captures nothing, so the template can be stored and used long after
  // RippleTemplate has returned.
  t.build = [](GameObject& root) {
    auto* image = root.AddComponent<Image>();
    image->sprite = Sprite::Load("sprites/ripple.png");
    image->color = Color(1, 1, 1, 0.85f);
    image->raycastTarget = false;
    root.rectTransform()->sizeDelta = {260, 260};
    root.transform().localScale = Vector3(0.3f);
    root.AddComponent<Ripple>();
  };
  return t;
}

// Both effects are plain objects outside the canvas, placed in the tank at z 1.2. With playOnAwake
// and loop off, each waits until it is started and then runs once.
void BuildParticles(UIManager* ui) {
  // Bubbles rise through the water at once; sparkles follow a second later when the water is clean.
  GameObject* bubbles = GameObject::Create("CleanupParticle");
  bubbles->transform().localPosition = {0, -0.6f, 1.2f};
  auto* up = bubbles->AddComponent<ParticleSystem>();
  ParticleSettings& b = up->settings;
  b.playOnAwake = false;
  b.loop = false;
  b.duration = 1.6f;
  // At 70 a second this gives about 112 bubbles. One born at the very end may live another 2.4 s,
  // so the effect can last 4 s in all.
  b.rateOverTime = 70;
  b.startLifetime = {1.4f, 2.4f};
  b.startSpeed = {0.5f, 0.9f};
  b.startSize = {0.03f, 0.08f};
  b.shapeBox = {0.9f, 0.1f, 0.3f};
  b.swayAmplitude = 0.12f;
  b.endAlpha = 0.2f;
  up->material = ParticleMaterial("sprites/bubble.png");

  GameObject* sparkles = GameObject::Create("CleanedParticle");
  sparkles->transform().localPosition = {0, 0, 1.2f};
  auto* glint = sparkles->AddComponent<ParticleSystem>();
  ParticleSettings& s = glint->settings;
  s.playOnAwake = false;
  s.loop = false;
  s.duration = 1.5f;
  // With no steady rate only the bursts emit: 24 sparkles at once and 16 more after 0.3 s. The
  // last are gone by 1.7 s.
  s.rateOverTime = 0;
  s.bursts = {{0, 24}, {0.3f, 16}};
  s.startLifetime = {0.8f, 1.4f};
  s.startSpeed = {0.05f, 0.2f};
  s.startSize = {0.08f, 0.16f};
  s.shapeBox = {0.8f, 0.9f, 0.2f};
  s.spread = 1;
  s.endSize = 0.2f;
  s.endAlpha = 0;
  glint->material = ParticleMaterial("sprites/sparkle.png");

  ui->cleanupParticle = up;
  ui->cleanedParticle = glint;
}
}  // namespace

// Meant to run once per canvas: a second call would add a second set of elements and point the
// UIManager at those, leaving the first set in place.
void MainScreenBuilder::Build(UIManager* ui, GameObject* canvas) {
  ui->canvasTF = canvas;
  // May be empty; MainScreenLayout::ApplyView then works out the canvas scale itself.
  ui->cs = canvas->GetComponent<CanvasScaler>();
  BuildStatus(ui, canvas);
  GameObject* status = ui->statusObject.Get();
  BuildPrompt(ui, status);
  BuildClock(ui, canvas);
  GameObject* notice = BuildNetError(ui, canvas);
  Menu* menu = BuildMenu(ui, canvas, notice);

  HandInstruction* clean = BuildHand(status, "handClean");
  clean->target = menu->cleanup;
  // A portrait button is 206 high, so 70 above its centre puts the fingertip 33 units inside the
  // upper edge. In landscape the button is 286 wide, and 100 left of centre is 43 inside the left
  // edge.
  clean->offset[0] = {0, 70};
  clean->angle[0] = 180;  // from above, pointing down at the button
  clean->offset[1] = {-100, 0};
  clean->angle[1] = -90;  // from the left, pointing right
  HandInstruction* feed = BuildHand(status, "handFeed");
  // The feeding hand taps the water a little below the middle of the screen.
  feed->target = canvas->rectTransform();
  feed->offset[0] = {60, -160};
  feed->offset[1] = {60, -120};
  // Twenty degrees turns the finger from straight up slightly to the left, in both orientations.
  feed->angle[0] = feed->angle[1] = 20;
  ui->handClean = clean;
  ui->handFeed = feed;

  ui->ripple = RippleTemplate();
  ui->fishSelectPopupTemplate = FishSelectPopup::MakeTemplate();
  BuildParticles(ui);
}
