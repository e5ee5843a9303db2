#pragma once
// InputField: a one-line text entry. A press focuses it and starts the platform's text input (with IME);
// typed text arrives through Input::inputString() and an IME composition through
// Input::compositionString(), which is shown after the caret, underlined, until it is committed.
// The placeholder text shows while the field is empty and has no composition.
//
// Control characters in the typed text, as the desktop device forwards keys: '\b' deletes the last
// character, '\x16' (Ctrl+V) pastes the clipboard, '\r' or '\n' ends the edit. Other control characters
// are dropped.
#include <functional>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/ui/pointer_handler.h"

class Text;
class Image;

class InputField : public Component, public PointerHandler {
 public:
  Ref<Text> textComponent;  // empty: the child "Text"
  Ref<Text> placeholder;    // empty: the child "Placeholder"
  bool interactable = true;
  int characterLimit = 0;  // code points; 0: none
  std::function<void(const std::string&)> onValueChanged, onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& text);
  const std::string& composition() const { return composition_; }
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  void Paste();
  // One frame of keyboard input while focused (the event system passes Input's strings).
  void ProcessTyping(const std::string& typed, const std::string& composition);

  bool HandlesPress() const override { return true; }
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Append(const std::string& utf8);
  void Refresh();
  Image* EnsureMark(const char* name);
  std::string text_, composition_;
  bool focused_ = false;
  Ref<Image> caret_, underline_;
};
