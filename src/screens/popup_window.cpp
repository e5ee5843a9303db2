#include "screens/popup_window.h"

#include "core/utf8.h"
#include "platform/engine/assert.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"
#include "services/sound_manager.h"

void PopupWindow::Awake() {
  CareRules::popupOpen = false;  // a new popup starts closed
  gameObject()->SetActive(false);
  if (btnReward) btnReward->gameObject()->SetActive(false);
}

void PopupWindow::SetText(const std::string& message) {
  PONDREL_ASSERT(txt, "PopupWindow.txt is not wired. Set it to the message Text when building the popup.");
  txt->text = message;
}

void PopupWindow::SetCaption(RectTransform* button, const std::string& caption) {
  PONDREL_ASSERT(button, "A PopupWindow button is not wired. Set btnOK, btnCancel and btnReward in the scene.");
  GameObject* label = button->gameObject()->FindChild("Text");
  PONDREL_ASSERT(label && label->GetComponent<Text>(), "A PopupWindow button needs a child Text named \"Text\".");
  label->GetComponent<Text>()->text = caption;
}

void PopupWindow::SetButtonText(const std::string& okText, const std::string& cancelText,
                                const std::string& rewardText) {
  SetCaption(btnOK.Get(), okText);
  SetCaption(btnCancel.Get(), cancelText);
  SetCaption(btnReward.Get(), rewardText);
  _okText = okText;
}

void PopupWindow::Show(ShowOptions options) {
  const float delay = options.delay, height = options.height;
  const bool showCancel = options.showCancel, showReward = options.showReward;
  PONDREL_ASSERT(window && btnOK && btnCancel && btnReward && cg,
                 "PopupWindow is not wired. Set cg, window and the three buttons when building the popup.");
  if (txt) {
    // The first line of the message, for the log of a run.
    const std::string& m = txt->text;
    const size_t from = m.find_first_not_of('\n');
    const std::string line = from == std::string::npos ? "" : m.substr(from, m.find('\n', from) - from);
    Debug::Log("PopupWindow: " + line + (CareRules::popupOpen ? " (replacing an open popup)" : ""));
  }
  CareRules::popupOpen = true;
  _start_callback = std::move(options.start_callback);
  _end_callback = std::move(options.end_callback);

  if (thumbnail) thumbnail->gameObject()->SetActive(false);
  window->sizeDelta = {822, height};
  btnCancel->gameObject()->SetActive(showCancel);
  const bool rewardShown = showReward && !showCancel;
  btnOK->anchoredPosition = {showCancel ? -137.f : 0.f, rewardShown ? 332.f : 151.f};
  btnReward->gameObject()->SetActive(rewardShown);
  const bool wide = rewardShown || (!showCancel && utf8::Utf16Length(_okText) >= 6);
  btnOK->sizeDelta = {wide ? 560.f : 296.f, 157.f};
  // The message keeps clear of the button rows.
  if (txt) txt->rectTransform()->SetOffsetMin({36, rewardShown ? 430.f : 250.f});

  gameObject()->SetActive(true);
  cg->alpha = 0;
  // A fade left from an earlier Show would otherwise finish early and run this popup's start callback
  // before its own delay.
  fadeTween_.Stop();
  scaleTween_.Stop();
  GameObject* panel = window->gameObject();
  fadeTween_ = Tween::Fade(gameObject(), 1, 0.3f)
                   .SetDelay(delay)
                   .OnStart([this, panel] {
                     panel->transform().localScale = Vector3(0.3f);
                     scaleTween_ = Tween::Scale(panel, Vector3(1), 0.2f).From(Vector3(0.3f)).SetEase(Ease::OutCubic);
                   })
                   .OnComplete([this] {
                     // Read now, not at Show: the callback of the popup that is up when the fade ends.
                     if (_start_callback) {
                       StartCallback run = _start_callback;
                       run();
                     }
                   });
}

void PopupWindow::SetThumbnail(Sprite* sprite, float posX, float posY, float w, float h) {
  PONDREL_ASSERT(thumbnail, "PopupWindow.thumbnail is not wired. Set it to the thumbnail Image of the popup.");
  RectTransform* rt = thumbnail->rectTransform();
  rt->localPosition = {posX, posY, 0};
  thumbnail->sprite = sprite;
  thumbnail->gameObject()->SetActive(sprite != nullptr);
  rt->sizeDelta = {w, h};
}

void PopupWindow::OnBackKey() {
  if (btnCancel && btnCancel->gameObject()->activeSelf()) {
    OnClickCancel();
  } else {
    OnClickOK();
  }
}

void PopupWindow::Close(CLOSE_TYPE type) {
  if (!CareRules::popupOpen) return;
  Debug::Log("PopupWindow: closed with " + std::to_string(static_cast<int>(type)));
  gameObject()->SetActive(false);
  CareRules::popupOpen = false;
  // A copy: the callback may Show the next popup, which replaces _end_callback while it runs.
  if (_end_callback) {
    EndCallback run = _end_callback;
    run(type);
  }
  if (SoundManager* sm = SoundManager::instance()) sm->Play(SoundType::CLICK);
  UIManager::SetMouseDownTime();
}

PopupWindow* PopupWindow::Create(GameObject* canvas) {
  GameObject* root = GameObject::CreateUI("PopupWindow", canvas);
  root->rectTransform()->Stretch();
  auto* group = root->AddComponent<CanvasGroup>();
  // The backdrop takes every press while the popup is up, so nothing behind it reacts.
  DialogStyle::AddBackdrop(root);
  Image* panel = DialogStyle::AddPanel("window", root, {822, DEFAULT_HEIGHT});
  RectTransform* windowRT = panel->rectTransform();

  // The message fills the panel above the button row, whatever height the caller picks.
  // 40 units hold the longest message (the instruction, in either language) above the button row of an
  // 800-high window; a longer one shrinks to fit.
  Text* message = UiFactory::CreateText("Text", panel->gameObject(), "", 40, {0, 0});
  RectTransform* textRT = message->rectTransform();
  textRT->SetAnchors({0, 0}, {1, 1});
  textRT->SetOffsetMin({36, 250});
  textRT->SetOffsetMax({-36, -50});
  message->color = Color::White();
  message->bestFit = true;
  message->minFontSize = 30;
  message->shrinkLongWords = true;  // a transfer code stays on one line

  // The picture stands in the room that the callers' leading line breaks leave above the question; callers
  // place it about the middle of this frame, which crops what reaches past it.
  Image* frame = UiFactory::CreatePanel("picture", panel->gameObject(), {280, 200}, Color::White(), 24);
  frame->raycastTarget = false;
  RectTransform* frameRT = frame->rectTransform();
  frameRT->SetAnchors({0.5f, 1}, {0.5f, 1});
  frameRT->anchoredPosition = {0, -150};
  auto* clip = frame->gameObject()->AddComponent<Mask>();
  clip->cornerRadius = 24;
  clip->showMaskGraphic = false;
  Image* thumb = UiFactory::CreatePanel("thumbnail", frame->gameObject(), {256, 256}, Color::White());
  thumb->raycastTarget = false;
  thumb->preserveAspect = true;
  thumb->gameObject()->SetActive(false);

  auto makeButton = [&](const char* name, Vector2 pos, Color color) {
    Button* b = UiFactory::CreateButton(name, panel->gameObject(), "", {296, 157}, color);
    RectTransform* rt = b->rectTransform();
    rt->SetAnchors({0.5f, 0}, {0.5f, 0});
    rt->anchoredPosition = pos;
    rt->sizeDelta = {296, 157};
    if (Text* t = b->GetComponentInChildren<Text>()) t->fontSize = 52;
    return b;
  };
  Button* ok = makeButton("btnOK", {0, 151}, Color::FromHex(0x2a7f86));
  Button* cancel = makeButton("btnCancel", {165, 151}, Color::FromHex(0x5a6b70));
  Button* reward = makeButton("btnReward", {0, 151}, Color::FromHex(0xc89a2a));
  reward->rectTransform()->sizeDelta = {560, 157};

  auto* popup = root->AddComponent<PopupWindow>();
  popup->cg = group;
  popup->txt = message;
  popup->btnOK = ok->rectTransform();
  popup->btnCancel = cancel->rectTransform();
  popup->btnReward = reward->rectTransform();
  popup->window = windowRT;
  popup->thumbnail = thumb;
  Ref<PopupWindow> self(popup);
  ok->AddListener([self] {
    if (self) self->OnClickOK();
  });
  cancel->AddListener([self] {
    if (self) self->OnClickCancel();
  });
  reward->AddListener([self] {
    if (self) self->OnClickReward();
  });
  return popup;
}
