// Pictures read from files: decoded when first needed, or ahead on a thread of their own, with the same pixels.
#include "platform/render/texture.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "support/temp_dir.h"

namespace {

TEST(Texture, DecodedAheadGivesTheFilesPixelsOnceAndTheFileAfterwards) {
  TempDir dir;
  const std::string file = dir.File("p.png");
  std::vector<uint8_t> rows(3 * 2 * 4);  // top row first, as in the file
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 9);
  ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, rows.data(), 3 * 4));
  std::vector<uint8_t> flipped(rows.begin() + 12, rows.end());  // the texture's rows run bottom to top
  flipped.insert(flipped.end(), rows.begin(), rows.begin() + 12);

  auto plain = Texture::LoadFromFile(file);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->pixels(), flipped);

  Texture::DecodeAhead(file);
  auto ahead = Texture::LoadFromFile(file);
  ASSERT_TRUE(ahead);
  EXPECT_EQ(ahead->pixels(), flipped);
  // Taken once: a picture whose pixels were freed reads the file again, as it is now.
  ahead->ReleasePixels();
  ASSERT_TRUE(stbi_write_png(file.c_str(), 1, 1, 4, rows.data(), 4));
  EXPECT_EQ(ahead->pixels(), std::vector<uint8_t>(3 * 2 * 4, 128)) << "a picture that changed size shows grey";
}

}  // namespace
