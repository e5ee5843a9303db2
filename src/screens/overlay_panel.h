#pragma once
// OverlayPanel: the frame shared by the full-screen panels over the tank (shop, settings): a dimmed backdrop,
// a rounded panel with a title ("title") and a back button ("BtnBack") that runs `onBack`.
#include <functional>
#include <string>

class GameObject;

struct OverlayPanel {
  // Builds the panel hidden under `canvas`; returns its root, named `name`.
  static GameObject* Build(GameObject* canvas, const std::string& name, const std::string& title,
                           std::function<void()> onBack);
};
