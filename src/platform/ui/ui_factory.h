#pragma once
// UiFactory: the standard elements built as object trees, named as the screens find them:
//   CreateScrollView("Scroll View")  ->  Scroll View / Viewport (mask) / Content (rows stack here)
//   CreateButton("ok", "OK")         ->  ok (image, button) / Text
//   CreateInputField("code")         ->  code (image, input field) / Placeholder, Text
// Every element is a UI object with its rect centred on the parent's centre unless set otherwise.
#include <string>

#include "platform/engine/math.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/text_layout.h"

class GameObject;
class Button;
class Image;
class InputField;
class ScrollRect;
class Text;

class UiFactory {
 public:
  static GameObject* CreateCanvas(const std::string& name, Vector2 referenceResolution = {1080, 1920},
                                  CanvasScaler::Fit fit = CanvasScaler::Fit::Width);
  static Image* CreatePanel(const std::string& name, GameObject* parent, Vector2 size, Color color,
                            float cornerRadius = 0);
  static Text* CreateText(const std::string& name, GameObject* parent, const std::string& text, float fontSize,
                          Vector2 size, TextAnchor alignment = TextAnchor::MiddleCenter);
  static Button* CreateButton(const std::string& name, GameObject* parent, const std::string& label, Vector2 size,
                              Color color = Color::FromHex(0x2a7f86), float cornerRadius = 28);
  static ScrollRect* CreateScrollView(const std::string& name, GameObject* parent, Vector2 size);
  static InputField* CreateInputField(const std::string& name, GameObject* parent, const std::string& placeholder,
                                      Vector2 size, float fontSize = 48);
  // The "Content" of a scroll view built above.
  static GameObject* ContentOf(ScrollRect* scroll);
};
