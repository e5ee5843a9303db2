/*
 * Uploads a picture as level 0, then derives each smaller level from the one before until both
 * sides are 1: 8 × 2 gives 4 × 1, 2 × 1 and 1 × 1.
 */
#include "platform/render/gl_mipmaps.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace {
bool PowerOfTwo(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}
}  // namespace

std::vector<uint8_t> HalveRgba8(const uint8_t* rgba, int width, int height) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  // A side of one texel pairs each texel with itself.
  const int dx = width > 1 ? 4 : 0;
  const size_t dy = height > 1 ? static_cast<size_t>(width) * 4 : 0;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  uint8_t* o = out.data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(2 * y) * width * 4;
    for (int x = 0; x < w; ++x, row += 2 * dx) {
      for (int c = 0; c < 4; ++c) {
        // Rounding at both steps can differ from rounding the exact mean: 0 and 1 above 0 and 0
        // give top 1, bottom 0 and result 1, though the mean is 0.25.
        const unsigned top = (row[c] + row[dx + c] + 1u) >> 1, bottom = (row[dy + c] + row[dy + dx + c] + 1u) >> 1;
        *o++ = static_cast<uint8_t>((top + bottom + 1u) >> 1);
      }
    }
  }
  return out;
}

void GlUploadMipmapped(int width, int height, const uint8_t* rgba) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (!PowerOfTwo(width) || !PowerOfTwo(height)) {
    glGenerateMipmap(GL_TEXTURE_2D);
    return;
  }
  std::vector<uint8_t> level;
  for (int l = 1, w = width, h = height; w > 1 || h > 1; ++l) {
    // The new level is complete before the assignment replaces the old one, so level can be its
    // own source.
    level = HalveRgba8(l == 1 ? rgba : level.data(), w, h);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
  }
}
