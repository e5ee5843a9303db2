/*
 * Exports the fish as files: one model per variety, then textures, a thumbnail and a catalogue
 * entry per kind. Kinds of the same variety share a model and differ in their textures and sheen.
 * RenderFishPicture draws a kind in software from the same model and painted images that are
 * exported. The returned flag combines the results of the model and image writes.
 */
#include "assets/fish_assets.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "assets/fish_model.h"
#include "assets/fish_paint.h"
#include "assets/raster.h"

namespace assets {

Image RenderFishPicture(int id, int size) {
  const FishKind& kind = KindOf(id);
  const Model model = BuildFish(kind.variety);
  const Image body = PaintBody(id), fin = PaintFin(id);
  const int ss = 2;  // supersampling
  const int px = size * ss;
  // Seen from the fish's right, a little from above and turned slightly towards the viewer.
  glm::mat4 orient = glm::rotate(glm::mat4(1), glm::radians(-6.f), vec3(0, 0, 1));
  orient = glm::rotate(orient, glm::radians(-10.f), vec3(1, 0, 0));
  orient = glm::rotate(orient, glm::radians(-18.f), vec3(0, 1, 0));
  // The columns say where each model axis goes: x becomes depth, y is negated because image rows
  // run downwards, and z is negated into screen x, which puts the head on the left.
  const glm::mat4 toScreen(vec4(0, 0, 1, 0), vec4(0, -1, 0, 0), vec4(-1, 0, 0, 0), vec4(0, 0, 0, 1));
  glm::mat4 view = toScreen * orient;
  // Fitting comes after the turns, since they change the outline that has to fit.
  view = FitToSquare(model, view, px, 0.9f);
  Raster r(px, px, vec4(0));
  Shading bodyShade;
  bodyShade.texture = &body;
  bodyShade.sheen = 0.25f + 0.6f * kind.sheen;
  // Mesh 0 is the body and mesh 1 the fins at full detail, as BuildFish stores them. The fins are
  // blended, so the body must already be in the picture behind them.
  r.Draw(model.meshes[0], view, bodyShade);
  Shading finShade;
  finShade.texture = &fin;
  finShade.sheen = 0.15f;
  finShade.blend = true;
  r.Draw(model.meshes[1], view, finShade);
  return r.image().Downsample(ss);
}

bool WriteFishAssets(const std::string& out) {
  bool ok = true;
  for (int v = 0; v < kVarietyCount; ++v) {
    const Variety var = static_cast<Variety>(v);
    // The &= still evaluates its right side after a failure, so one bad file doesn't stop the rest
    // from being written.
    ok &= WriteGlb(BuildFish(var), out + "/models/" + VarietyFileName(var) + ".glb");
  }
  // Body sizes per variety, for the colliders: a capsule along z around the body without fins.
  nlohmann::json bodies = nlohmann::json::object();
  for (int v = 0; v < kVarietyCount; ++v) {
    const Variety var = static_cast<Variety>(v);
    const Model m = BuildFish(var);
    vec3 lo(1e9f), hi(-1e9f);
    // Mesh 0 also holds the eyes, so telescope eyes widen these bounds.
    for (const vec3& p : m.meshes[0].positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    const vec3 c = (lo + hi) * 0.5f, size = hi - lo;
    // The larger of width and height decides: a body 0.03 wide and 0.04 high gets a radius of
    // 0.02.
    const float radius = std::max(size.x, size.y) * 0.5f;
    bodies[VarietyFileName(var)] = {
        {"min", {lo.x, lo.y, lo.z}},
        {"max", {hi.x, hi.y, hi.z}},
        {"capsule", {{"center", {c.x, c.y, c.z}}, {"radius", radius}, {"height", size.z}, {"direction", "z"}}}};
  }
  // An output stream doesn't create directories, so the folder must exist first.
  EnsureParentDir(out + "/fish/bodies.json");
  std::ofstream(out + "/fish/bodies.json") << bodies.dump(1) << "\n";

  nlohmann::json kinds = nlohmann::json::array();
  for (int id = 0; id < kFishKindCount; ++id) {
    char num[8];
    // Texture names are padded and thumbnail names are not: kind 7 gives body_07.png but
    // thumb7.png.
    std::snprintf(num, sizeof num, "%02d", id);
    const std::string bodyPath = std::string("fish/body_") + num + ".png";
    const std::string finPath = std::string("fish/fin_") + num + ".png";
    ok &= PaintBody(id).WritePng(out + "/" + bodyPath, 3);
    ok &= PaintFin(id).WritePng(out + "/" + finPath, 4);
    ok &= RenderFishPicture(id, 256).WritePng(out + "/thumbs/thumb" + std::to_string(id) + ".png", 4);
    const FishKind& k = KindOf(id);
    // Paths are stored relative to the output folder, so the exported tree can be moved as a
    // whole.
    kinds.push_back({{"id", id},
                     {"name", k.name},
                     {"model", std::string("models/") + VarietyFileName(k.variety) + ".glb"},
                     {"body", bodyPath},
                     {"fin", finPath},
                     {"sheen", k.sheen}});
  }
  EnsureParentDir(out + "/fish/kinds.json");
  std::ofstream(out + "/fish/kinds.json") << kinds.dump(1) << "\n";
  return ok;
}

}  // namespace assets
