// Pictures for the UI through stb_image, whose one implementation is platform/render/stb_image_impl.cpp.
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
