#pragma once
// Mipmapped uploads of RGBA8 pictures. The driver's glGenerateMipmap builds a blit shader of its own on its
// first call, which Mesa's software rasteriser compiles afresh in every run (a tenth of a second, in the
// first frame); pictures whose sides are powers of two have their smaller levels made here instead, each
// texel rounded as that driver rounds it, so they look the same. Only the others go to the driver.
#include <cstdint>
#include <vector>

// The next smaller level of a picture whose sides are powers of two: each texel the mean of a 2 × 2 block,
// rounded half up across the row first, then down the column.
std::vector<uint8_t> HalveRgba8(const uint8_t* rgba, int width, int height);

// Fills the bound GL_TEXTURE_2D with `rgba` (width × height × 4 bytes) and every smaller level.
void GlUploadMipmapped(int width, int height, const uint8_t* rgba);
