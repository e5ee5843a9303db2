#pragma once
// Util: puts a packaged picture into an image element.
#include <string>

class Image;

class Util {
 public:
  // The image's picture becomes the packaged picture at `path` (relative to the resources, no extension:
  // "thumbs/thumb3"); with `nativeSize` the element then takes the picture's pixel size. A missing picture
  // is logged and leaves the image without one.
  static void LoadImageFromResources(Image* m_image, const std::string& path, bool nativeSize);
};
