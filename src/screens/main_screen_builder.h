#pragma once
// MainScreenBuilder: the main screen's elements under the screen canvas, wired into the UIManager:
//
//   Canvas
//     status            top strip; panel / statsText (day, gold, size, cleanness, satiety),
//                       promptBand, promptText (the care prompt), handClean, handFeed (the tutorial's hands)
//     clock             clock mode: ClockText (large) / battery (outline, bar, charging, level)
//     netError          the network notice at the bottom / netErrorText
//     menu              cleanup, shop, options, clock (each / Icon, Text)
//   (the popup window is built after this, as the canvas's last child)
//
// and, in the tank, the two cleaning effects CleanupParticle (bubbles) and CleanedParticle (sparkles).
// The ripple and first-fish chooser templates are set on the controller too. The shop and settings panels
// (their own builders) and the food template (the tank's) are set by the scene.
class GameObject;
class UIManager;

class MainScreenBuilder {
 public:
  static void Build(UIManager* ui, GameObject* canvas);
};
