// Mipmaps made on the CPU: the levels a driver would make, so pictures look the same as with
// glGenerateMipmap.
#include "platform/render/gl_mipmaps.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "support/gl_context.h"

namespace {

TEST(GlMipmaps, HalvingRoundsEachPairHalfUpAndPairsASideOfOneWithItself) {
  struct Case {
    int w, h;
    std::vector<uint8_t> in;  // one channel, repeated into all four
    std::vector<uint8_t> out;
  };
  const Case cases[] = {
      {2, 2, {0, 0, 0, 1}, {1}},       // a mean of 0.25 rounds up through the pairs
      {2, 2, {10, 20, 30, 40}, {25}},  // 15 and 35 give 25
      {2, 2, {255, 255, 255, 254}, {255}},
      {4, 2, {0, 2, 4, 8, 1, 3, 5, 9}, {2, 7}},
      {4, 1, {1, 2, 7, 7}, {2, 7}},  // one row: the row's pairs only
      {1, 4, {1, 2, 7, 7}, {2, 7}},  // one column: the column's pairs only
      {1, 1, {9}, {9}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgba;
    for (uint8_t v : c.in) rgba.insert(rgba.end(), {v, v, v, v});
    const std::vector<uint8_t> half = HalveRgba8(rgba.data(), c.w, c.h);
    std::vector<uint8_t> want;
    for (uint8_t v : c.out) want.insert(want.end(), {v, v, v, v});
    EXPECT_EQ(half, want) << c.w << "x" << c.h;
  }
}

// Every level of the bound texture, level 0 first.
std::vector<std::vector<uint8_t>> ReadLevels(int w, int h) {
  std::vector<std::vector<uint8_t>> levels;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int l = 0;; ++l) {
    levels.emplace_back(static_cast<size_t>(w) * h * 4);
    glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
    if (w == 1 && h == 1) return levels;
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
}

TEST(GlMipmaps, LevelsEqualTheSoftwareDriversOwn) {
  if (!MakeGlContext(16, 16)) GTEST_SKIP() << "no GL 3.3 context here";
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer || !std::strstr(renderer, "llvmpipe")) GTEST_SKIP() << "the rounding matched is Mesa llvmpipe's";
  std::mt19937 rng(5);
  // Powers of two, flat and tall down to one texel, and sides that are not (left to the driver).
  const int sizes[][2] = {{64, 64}, {32, 128}, {16, 2}, {1, 8}, {1, 1}, {12, 6}, {7, 5}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (uint8_t& b : px) b = static_cast<uint8_t>(rng());
    GLuint tex[2];
    glGenTextures(2, tex);
    glBindTexture(GL_TEXTURE_2D, tex[0]);
    GlUploadMipmapped(w, h, px.data());
    const auto ours = ReadLevels(w, h);
    glBindTexture(GL_TEXTURE_2D, tex[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    const auto driver = ReadLevels(w, h);
    glDeleteTextures(2, tex);
    ASSERT_EQ(ours.size(), driver.size());
    for (size_t l = 0; l < ours.size(); ++l) EXPECT_TRUE(ours[l] == driver[l]) << w << "x" << h << " level " << l;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
