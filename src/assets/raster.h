#pragma once
// A small software rasteriser: orthographic, z-buffered, textured and lit. It renders the thumbnails at
// generation time and the preview sheets, so no GPU is needed to make the resources.
#include <glm/glm.hpp>
#include <vector>

#include "assets/gen_common.h"
#include "assets/model.h"

namespace assets {

struct Shading {
  const Image* texture = nullptr;  // else vertex colours
  float sheen = 0;                 // specular strength
  float ambient = 0.42f;
  bool blend = false;  // alpha blended, sorted back to front, no depth write
  bool twoSided = true;
};

class Raster {
 public:
  Raster(int w, int h, vec4 clear);
  // view maps model space to pixels: x right, y down, z towards the viewer (larger is nearer).
  void Draw(const Mesh& mesh, const glm::mat4& view, const Shading& shading, const std::vector<vec3>* posed = nullptr);
  Image& image() { return image_; }

 private:
  Image image_;
  std::vector<float> depth_;
};

// `view` followed by the scale and shift that centre the model's projected bounds in a px × px square,
// filling `fill` of its side.
glm::mat4 FitToSquare(const Model& model, const glm::mat4& view, int px, float fill);

}  // namespace assets
