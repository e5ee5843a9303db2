#pragma once
// Demos (--demo NAME ARGS...): small scenes that show one capability each. A demo file registers itself:
//   static const bool registered = DemoRegistry::Register("ui", [](const std::vector<std::string>& args) {...});
// The builder runs inside Scene::Build of the active scene, in place of the game's main scene.
#include <functional>
#include <map>
#include <string>
#include <vector>

class DemoRegistry {
 public:
  using Builder = std::function<void(const std::vector<std::string>& args)>;
  static bool Register(const std::string& name, Builder builder);
  static const Builder* Find(const std::string& name);
  static std::vector<std::string> names();
};
