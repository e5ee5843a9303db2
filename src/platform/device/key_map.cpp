/*
 * Turns a key's name into Input calls: a back key, a tap or a step of the interface's focus.
 * IsKnown and Press search the same table, so a binding added there is both accepted and acted on;
 * a name found nowhere does nothing in Press.
 */
#include "platform/device/key_map.h"

#include <utility>

#include "platform/engine/input.h"
#include "platform/engine/screen.h"

namespace {
struct Binding {
  const char* name;
  NavKey nav;
};
constexpr Binding kBindings[] = {
    {"tab", NavKey::Next},    {"shift+tab", NavKey::Previous}, {"up", NavKey::Up},
    {"down", NavKey::Down},   {"left", NavKey::Left},          {"right", NavKey::Right},
    {"enter", NavKey::Activate}, {"space", NavKey::Activate},
};
}  // namespace

bool KeyMap::IsKnown(const std::string& name) {
  if (name == "escape" || name == "f") return true;
  for (const Binding& b : kBindings)
    if (name == b.name) return true;
  return false;
}

void KeyMap::Press(const std::string& name) {
  if (name == "escape") {
    Input::BackKey();
    return;
  }
  if (name == "f") {
    // On a 1080x1920 screen this is (540, 960).
    const Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
    Input::PointerDown(centre);
    Input::PointerUp(centre);
    return;
  }
  for (const Binding& b : kBindings)
    if (name == b.name) Input::Navigate(b.nav);
}
