/*
 * Keeps demo builders by name in a map made on first use, so Register can run during static
 * initialization; a name registered again replaces the earlier builder, and names come out sorted.
 */
#include "app/demo_registry.h"

namespace {
std::map<std::string, DemoRegistry::Builder>& Demos() {
  static std::map<std::string, DemoRegistry::Builder> d;
  return d;
}
}  // namespace

bool DemoRegistry::Register(const std::string& name, Builder builder) {
  Demos()[name] = std::move(builder);
  return true;
}
const DemoRegistry::Builder* DemoRegistry::Find(const std::string& name) {
  auto it = Demos().find(name);
  return it == Demos().end() ? nullptr : &it->second;
}
std::vector<std::string> DemoRegistry::names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Demos()) out.push_back(k);
  return out;
}
