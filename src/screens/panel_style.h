#pragma once
// The look shared by the shop and the settings panel: one panel colour, one row colour, the gold accent,
// and the frame both are built on (a dimmed backdrop, a centred container that pops in, a Back button).
#include <string>

#include "platform/engine/math.h"

class GameObject;
class RectTransform;
class ScrollRect;
class Text;

namespace panel_style {

inline constexpr Color kPanel = Color::FromHex(0x0b3d42, 0.94f);
inline constexpr Color kRow = Color::FromHex(0x14505a, 1.f);
inline constexpr Color kRowButton = Color::FromHex(0x1d6f76, 1.f);
inline constexpr Color kHeader = Color::FromHex(0x9fe3e8, 1.f);
inline constexpr Color kGold = Color::FromHex(0xffd24a, 1.f);
inline constexpr float kContainerWidth = 1000;
// The shop's video button: its caption's box, and the size of a caption of up to two lines.
inline constexpr float kRewardCaptionHeight = 170;
inline constexpr float kRewardCaptionSize = 46;
inline constexpr float kRewardCoinRoom = 170;  // left of the caption while the coin shows

struct Frame {
  GameObject* root;          // stretched over the canvas, with the fade group
  RectTransform* container;  // the part that pops in; its top and bottom follow the safe area
  ScrollRect* scroll;        // container/Scroll View
  GameObject* content;       // container/Scroll View/Viewport/Content
  Text* backText;            // container/BtnBack/Text
  GameObject* back;          // container/BtnBack
};

// The frame with the list between `listTop` (below the container's top) and `listBottom` (above its bottom).
Frame BuildFrame(const std::string& name, GameObject* canvas, float listTop, float listBottom);
// Lays the frame out for the orientation: in portrait the Back button stands under the list; in landscape,
// where height is scarce, it stands beside the panel's lower right corner and the list reaches down to the
// panel's foot, so more rows are in view.
void FitFrame(RectTransform* container, bool portrait);
// Keeps the popup window in front of a panel just added to the canvas.
void KeepPopupInFront();

}  // namespace panel_style
