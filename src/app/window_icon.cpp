#include "app/window_icon.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/sdl_device.h"
#include "platform/engine/application.h"
#include "platform/render/texture.h"

void ApplyWindowIcon(SdlDevice& device) {
  // In the build tree the icons sit in resources/; installed, in the icon theme beside share/pondrel.
  const std::filesystem::path resources = Application::resourcesPath();
  const std::string rel = "icons/hicolor/64x64/apps/pondrel.png";
  for (const auto& file : {resources / rel, resources.parent_path() / rel}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    const auto icon = Texture::LoadFromFile(file.string());
    if (!icon) return;
    // Texture rows run bottom to top; the window wants them from the top.
    const int w = icon->width(), h = icon->height();
    const std::vector<uint8_t>& px = icon->pixels();
    std::vector<unsigned char> rows(px.size());
    for (int y = 0; y < h; ++y) std::copy_n(px.begin() + (h - 1 - y) * w * 4, w * 4, rows.begin() + y * w * 4);
    device.SetIcon(w, h, rows);
    return;
  }
}
