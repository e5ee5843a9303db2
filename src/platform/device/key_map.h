#pragma once
// KeyMap: what a key does in the game, for the desktop device and the input script's "key NAME" alike.
// Tab and Shift+Tab, the arrows, Enter and Space drive the interface's focus (Input::navKey); Escape is the
// back key; F drops food in the middle of the tank, as a tap on the water would.
#include <string>

enum class NavKey;

class KeyMap {
 public:
  // The key names: tab, shift+tab, up, down, left, right, enter, space, escape, f. False for another name.
  static bool IsKnown(const std::string& name);
  // Feeds Input with what the key does this frame.
  static void Press(const std::string& name);
};
