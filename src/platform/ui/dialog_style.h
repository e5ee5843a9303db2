#pragma once
// DialogStyle: the look every dialog and overlay shares, so that a dialog reads on its own over the busiest
// screen: a dimmed backdrop that keeps what is behind from competing with the dialog's text, and an opaque
// panel. Both take presses, so nothing behind a dialog reacts.
#include <string>

#include "platform/engine/math.h"

class GameObject;
class Image;

class DialogStyle {
 public:
  // Dark enough that text behind it sinks well below the dialog's own contrast (OCR of a dialog reads only
  // the dialog), light enough that the player still sees where the dialog came from.
  static constexpr Color kBackdrop{0.01f, 0.04f, 0.05f, 0.8f};
  // What covers the whole screen (a video ad, the busy screen of a transfer).
  static constexpr Color kCover{0.02f, 0.1f, 0.12f, 1.f};
  static constexpr Color kPanel = Color::FromHex(0x0b3d42, 1.f);
  static constexpr Color kPanelEdge = Color::FromHex(0x4fa3a3, 1.f);
  static constexpr float kCornerRadius = 48;
  static constexpr float kEdge = 4;  // canvas units of the light rim around a panel

  // A backdrop stretched over `parent` (first child: drawn under the dialog).
  static Image* AddBackdrop(GameObject* parent, Color color = kBackdrop);
  // An opaque panel with a light rim: the image is the rim, its first child "fill" the panel's face, and
  // what the caller adds comes after, over the face.
  static Image* AddPanel(const std::string& name, GameObject* parent, Vector2 size, float cornerRadius = kCornerRadius);
};
