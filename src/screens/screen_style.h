#pragma once
// The main screen's colours: dark translucent teal panels, white text, gold for money and headings.
#include "platform/engine/math.h"

namespace screen_style {
inline constexpr Color kPanel = Color::FromHex(0x0b3d42, 0.82f);
inline constexpr Color kPanelEdge = Color::FromHex(0x4fa3a3, 0.9f);
inline constexpr Color kButton = Color::FromHex(0x2a7f86);
inline constexpr Color kButtonDark = Color::FromHex(0x1d5c62);
inline constexpr Color kGold = Color::FromHex(0xffd34d);
inline constexpr Color kLabel = Color::FromHex(0xaacccc);
inline constexpr Color kPrompt{140.f / 255.f, 1, 1, 1};
inline constexpr Color kBattery = Color::FromHex(0x6ee07a);
}  // namespace screen_style
