// The one translation unit of the UI toolkit that holds stb_image's implementation; its functions are static
// here, so another module that also embeds stb_image does not clash at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "platform/ui/ui_image_decoder.h"

#include <stb/stb_image.h>

namespace UiImageDecoder {
bool Info(const std::string& file, int& width, int& height) {
  int comp = 0;
  return stbi_info(file.c_str(), &width, &height, &comp) == 1 && width > 0 && height > 0;
}

bool Decode(const std::string& file, int& width, int& height, std::vector<uint8_t>& rgba) {
  int comp = 0;
  stbi_uc* data = stbi_load(file.c_str(), &width, &height, &comp, 4);
  if (!data) return false;
  rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
  stbi_image_free(data);
  return true;
}
}  // namespace UiImageDecoder
