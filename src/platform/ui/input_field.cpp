/*
 * Keeps the committed text apart from the IME composition and shows the two joined in the text
 * component. A click focuses the field and starts the device's text input; ProcessTyping then
 * splits each frame's typed string into insertions, deletions, pastes and the end of the edit.
 * Changes to the committed text go through SetText, which applies the limit, refreshes the display
 * and notifies the listener. LateUpdate places the caret and the composition underline from the
 * font's advances.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/device/device.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"

void InputField::Awake() {
  if (!textComponent) {
    if (GameObject* t = gameObject()->FindChild("Text")) textComponent = t->GetComponent<Text>();
  }
  if (!placeholder) {
    if (GameObject* p = gameObject()->FindChild("Placeholder")) placeholder = p->GetComponent<Text>();
  }
  if (textComponent) textComponent->richText = false;  // what the user types is shown as typed
  Refresh();
}

// The limit counts code points, not bytes, so a Japanese character counts as one. Text that is
// unchanged after the cut returns early, so typing into a full field raises no onValueChanged.
void InputField::SetText(const std::string& text) {
  std::u32string cps = DecodeUtf8(text);
  if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit) cps.resize(characterLimit);
  const std::string clean = EncodeUtf8(cps);
  if (clean == text_) return;
  text_ = clean;
  Refresh();
  if (onValueChanged) CallGuarded([&] { onValueChanged(text_); });
}

// Control characters are filtered here, not in SetText. Whatever exceeds the limit is cut from the
// end: "ABCD" plus "EFG" with a limit of 5 becomes "ABCDE".
void InputField::Append(const std::string& utf8) {
  std::string add;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (cp >= 0x20 && cp != 0x7F) AppendUtf8(add, cp);
  }
  if (!add.empty()) SetText(text_ + add);
}

void InputField::ActivateInputField() {
  if (focused_ || !interactable || !isActiveAndEnabled()) return;
  focused_ = true;
  EventSystem::SetFocus(this);
  // The field's place on screen for the device's text input. It stays empty while the rect has no
  // layout yet or no canvas is found above.
  Rect area{};
  if (RectTransform* rt = rectTransform(); rt && rt->laidOut()) {
    if (Canvas* canvas = GetComponentInParent<Canvas>()) {
      const Vector2 c = canvas->CanvasToScreen(rt->canvasCenter());
      const Vector2 s = Vector2(rt->rect().width, rt->rect().height) * canvas->scaleFactor();
      area = {c.x - s.x * 0.5f, c.y - s.y * 0.5f, s.x, s.y};
    }
  }
  Device::Get().StartTextInput(area);
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the callbacks run, so a nested call, for instance from onEndEdit, returns at
  // once and the edit ends only once.
  focused_ = false;
  composition_.clear();
  // Released only while this field still holds it; a field that has taken the focus meanwhile
  // keeps it.
  if (EventSystem::focused() == this) EventSystem::SetFocus(nullptr);
  Device::Get().StopTextInput();
  Refresh();
  if (onEndEdit) CallGuarded([&] { onEndEdit(text_); });
}

void InputField::Paste() {
  // A pasted code often carries a line break or spaces around it; keep the first line only.
  std::string clip = Device::Get().GetClipboard();
  if (auto nl = clip.find_first_of("\r\n"); nl != std::string::npos) clip.resize(nl);
  Append(clip);
}

void InputField::ProcessTyping(const std::string& typed, const std::string& composition) {
  if (!focused_) return;
  size_t start = 0;
  // The loop runs one step past the end so that the last run of plain characters is appended too.
  // In an empty field "ab\bc" appends "ab", deletes the "b" and appends "c", leaving "ac".
  // Scanning bytes cannot split a character, since UTF-8 uses no ASCII bytes inside longer
  // sequences.
  for (size_t i = 0; i <= typed.size(); ++i) {
    const char c = i < typed.size() ? typed[i] : '\0';
    if (i < typed.size() && c != '\b' && c != '\x16' && c != '\r' && c != '\n') continue;
    Append(typed.substr(start, i - start));
    start = i + 1;
    if (c == '\b') {
      std::string t = text_;
      PopLastCodePoint(t);
      SetText(t);
    } else if (c == '\x16') {
      Paste();
    } else if (c == '\r' || c == '\n') {
      DeactivateInputField();
      // The rest of the typed string and this frame's composition are dropped, as the edit is
      // over.
      return;
    }
  }
  if (composition != composition_) {
    composition_ = composition;
    Refresh();
  }
}

// One enabled, non-interactable CanvasGroup on the field or any ancestor refuses the click.
// ActivateInputField does not check the groups, so code can still focus the field.
void InputField::OnPointerClick(const PointerEvent&) {
  bool groupsAllow = true;
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) groupsAllow = false;
  }
  if (groupsAllow) ActivateInputField();
}

void InputField::OnDisable() {
  DeactivateInputField();
  if (caret_) caret_->gameObject()->SetActive(false);
  if (underline_) underline_->gameObject()->SetActive(false);
}

Image* InputField::EnsureMark(const char* name) {
  Text* t = textComponent.Get();
  if (!t) return nullptr;
  GameObject* go = t->gameObject()->FindChild(name);
  if (!go) {
    go = GameObject::CreateUI(name, t->gameObject());
    auto* img = go->AddComponent<Image>();
    // Lets presses on the mark reach the field below it.
    img->raycastTarget = false;
  }
  return go->GetComponent<Image>();
}

void InputField::Refresh() {
  if (Text* t = textComponent.Get()) t->text = text_ + composition_;
  if (Text* p = placeholder.Get()) p->gameObject()->SetActive(text_.empty() && composition_.empty());
}

void InputField::LateUpdate() {
  Text* t = textComponent.Get();
  if (!t) return;
  if (!caret_) caret_ = EnsureMark("Caret");
  if (!underline_) underline_ = EnsureMark("Composition");
  if (!caret_ || !underline_) return;
  // The caret sits after the committed text; the composition follows it on the same line.
  Font& font = Font::Get();
  float committed = 0, composing = 0;
  for (char32_t cp : DecodeUtf8(text_)) committed += font.Advance(cp, false, t->code) * t->fontSize;
  for (char32_t cp : DecodeUtf8(composition_)) composing += font.Advance(cp, false, t->code) * t->fontSize;
  const Rect r = t->rectTransform()->rect();
  // The alignment's remainder by 3 is its column: left, centre or right. Centred in a width of 200
  // with 60 committed and 20 composing, the line starts at 60 and the caret stands at 120.
  const int column = static_cast<int>(t->alignment) % 3;
  const float total = committed + composing;
  const float left = column == 0 ? 0 : column == 1 ? (r.width - total) * 0.5f : r.width - total;
  const float lineHeight = t->fontSize * font.lineHeight();
  auto place = [&](Image* mark, float x, float width, float height, float y) {
    RectTransform* rt = mark->rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    rt->pivot = {0, 0.5f};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {width, height};
    mark->color = t->color;
  };
  // Half a second on, half a second off; during a composition the caret stays lit.
  const bool blinkOn = std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.5;
  caret_->gameObject()->SetActive(focused_ && (blinkOn || !composition_.empty()));
  place(caret_.Get(), left + committed, std::max(2.f, t->fontSize * 0.06f), lineHeight * 0.8f, 0);
  underline_->gameObject()->SetActive(focused_ && !composition_.empty());
  place(underline_.Get(), left + committed, composing, std::max(2.f, t->fontSize * 0.05f), -lineHeight * 0.42f);
}
