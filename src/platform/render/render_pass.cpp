/*
 * Keeps the list of passes sorted by order(), which is read only during Add. The list doesn't own
 * them, so a pass must be removed before it is destroyed.
 */
#include "platform/render/render_pass.h"

#include <algorithm>

namespace {
std::vector<RenderPass*>& Passes() {
  static std::vector<RenderPass*> p;
  return p;
}
}  // namespace

void RenderPasses::Add(RenderPass* pass) {
  auto& p = Passes();
  if (std::find(p.begin(), p.end(), pass) != p.end()) return;
  p.push_back(pass);
  std::stable_sort(p.begin(), p.end(), [](RenderPass* a, RenderPass* b) { return a->order() < b->order(); });
}
void RenderPasses::Remove(RenderPass* pass) {
  std::erase(Passes(), pass);
}
const std::vector<RenderPass*>& RenderPasses::all() {
  return Passes();
}
