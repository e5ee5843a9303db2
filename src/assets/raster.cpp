/*
 * Draws meshes into an image on the CPU. Draw brings the vertices into pixel space, orders blended
 * triangles, then walks each triangle's bounding box to test depth, shade and write pixels.
 * Picture and depth persist between calls, so several opaque meshes hide one another, and blended
 * ones belong after them. FitToSquare supplies a view matrix that centres a model for such a
 * picture.
 */
#include "assets/raster.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numeric>

namespace assets {

// Larger z is nearer, so this start value lets the first surface at a pixel through.
Raster::Raster(int w, int h, vec4 clear) : image_(w, h, clear), depth_(static_cast<size_t>(w) * h, -1e30f) {}

// posed must hold one position per mesh vertex in the same order; normals are still taken from the
// mesh.
void Raster::Draw(const Mesh& mesh, const glm::mat4& view, const Shading& sh, const std::vector<vec3>* posed) {
  const auto& pos = posed ? *posed : mesh.positions;
  const glm::mat3 nview = glm::transpose(glm::inverse(glm::mat3(view)));
  std::vector<vec3> sp(pos.size());
  std::vector<vec3> sn(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    sp[i] = vec3(view * vec4(pos[i], 1));
    sn[i] = glm::normalize(nview * mesh.normals[i]);
  }
  std::vector<size_t> order(mesh.indices.size() / 3);
  std::iota(order.begin(), order.end(), 0);
  if (sh.blend) {
    auto depth = [&](size_t t) {
      return sp[mesh.indices[t * 3]].z + sp[mesh.indices[t * 3 + 1]].z + sp[mesh.indices[t * 3 + 2]].z;
    };
    // Smaller z is farther, so far triangles come first; ties keep mesh order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) < depth(b); });
  }
  // Light from the upper left front; the viewer looks along -z in pixel space.
  const vec3 light = glm::normalize(vec3(-0.35f, -0.75f, 0.55f));
  const vec3 halfway = glm::normalize(light + vec3(0, 0, 1));
  const int w = image_.width(), h = image_.height();
  for (size_t t : order) {
    const int i0 = mesh.indices[t * 3], i1 = mesh.indices[t * 3 + 1], i2 = mesh.indices[t * 3 + 2];
    const vec3 a = sp[i0], b = sp[i1], c = sp[i2];
    // Twice the signed area. Dividing the edge values by it gives weights that sum to 1 for either
    // winding: corners (0,0), (4,0), (0,4) give 16, and pixel (1,1) gets 0.25, 0.375 and 0.375.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        float w0 = (b.x - px) * (c.y - py) - (b.y - py) * (c.x - px);
        float w1 = (c.x - px) * (a.y - py) - (c.y - py) * (a.x - px);
        float w2 = (a.x - px) * (b.y - py) - (a.y - py) * (b.x - px);
        w0 /= area;
        w1 /= area;
        w2 /= area;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const float z = a.z * w0 + b.z * w1 + c.z * w2;
        float& d = depth_[static_cast<size_t>(y) * w + x];
        if (z <= d) continue;
        vec3 n = glm::normalize(sn[i0] * w0 + sn[i1] * w1 + sn[i2] * w2);
        // Skipped before the depth write, so a dropped back face hides nothing.
        if (n.z < 0) {
          if (!sh.twoSided) continue;
          n = -n;
        }
        vec4 base;
        if (sh.texture) {
          const vec2 uv = mesh.uvs[i0] * w0 + mesh.uvs[i1] * w1 + mesh.uvs[i2] * w2;
          base = sh.texture->Sample(uv.x, uv.y);
        } else {
          base = vec4(mesh.colors[i0] * w0 + mesh.colors[i1] * w1 + mesh.colors[i2] * w2, 1);
        }
        const float diffuse = std::max(0.f, glm::dot(n, light));
        const float spec = std::pow(std::max(0.f, glm::dot(n, halfway)), 28.f) * sh.sheen;
        const float rim = std::pow(1 - std::max(0.f, n.z), 3.f) * 0.12f;
        vec3 col = vec3(base) * (sh.ambient + 0.7f * diffuse) + vec3(spec * 0.75f + rim);
        col = glm::clamp(col, vec3(0), vec3(1));
        if (sh.blend) {
          image_.Blend(x, y, col, base.a);
        } else {
          image_.at(x, y) = vec4(col, 1);
          d = z;
        }
      }
  }
}

glm::mat4 FitToSquare(const Model& model, const glm::mat4& view, int px, float fill) {
  vec3 lo(1e9f), hi(-1e9f);
  for (const Mesh& m : model.meshes)
    for (const vec3& p : m.positions) {
      const vec3 q = vec3(view * vec4(p, 1));
      lo = glm::min(lo, q);
      hi = glm::max(hi, q);
    }
  const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
  // A model 2 units wide at px 256 and fill 0.8 gets scale 102.4. The projected bounds need some
  // width or height, since the extent is a divisor.
  const float scale = px * fill / extent;
  const vec3 centre = (lo + hi) * 0.5f;
  return glm::translate(glm::mat4(1), vec3(px * 0.5f, px * 0.5f, 0)) * glm::scale(glm::mat4(1), vec3(scale)) *
         glm::translate(glm::mat4(1), -centre) * view;
}

}  // namespace assets
