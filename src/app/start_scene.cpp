/*
 * Looks up the demo the launch options ask for, then builds either that demo or the main scene.
 */
#include "app/start_scene.h"

#include <cstdio>

#include "app/main_scene.h"
#include "platform/engine/scene.h"

bool FindDemo(const LaunchOptions& o, const DemoRegistry::Builder*& demo) {
  demo = nullptr;
  if (o.demo.empty()) return true;
  demo = DemoRegistry::Find(o.demo[0]);
  if (demo) return true;
  std::string known;
  for (const auto& n : DemoRegistry::names()) known += " " + n;
  std::fprintf(stderr, "pondrel: no demo named %s (known:%s)\n", o.demo[0].c_str(), known.c_str());
  return false;
}

void BuildStartScene(const LaunchOptions& o, const DemoRegistry::Builder* demo) {
  if (!demo) {
    BuildMainScene();
    return;
  }
  // A demo is found only by o.demo's first entry, so the list is not empty here and begin() + 1 is
  // valid.
  const std::vector<std::string> args(o.demo.begin() + 1, o.demo.end());
  Scene::instance()->Build([&] { (*demo)(args); });
}
