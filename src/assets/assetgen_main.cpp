// pondrel_assetgen: writes every generated resource of the game into one folder (see README.md).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "assets/app_icon.h"
#include "assets/dressing.h"
#include "assets/fish_assets.h"
#include "assets/menu_icons.h"
#include "assets/sound_synth.h"
#include "assets/sprites.h"

int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: pondrel_assetgen --out DIR\n");
    return 2;
  }
  // Start each generated folder afresh so that no file of an older generator lingers; other folders of the
  // resources tree are not ours and stay.
  for (const char* sub : {"models", "fish", "thumbs", "backgrounds", "substrates", "sprites", "sounds", "icons"}) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(out) / sub, ec);
  }
  bool ok = assets::WriteFishAssets(out);
  ok &= assets::WriteDressing(out);
  ok &= assets::WriteSprites(out);
  ok &= assets::WriteMenuIcons(out);
  ok &= assets::WriteSounds(out);
  ok &= assets::WriteAppIcons(out);
  return ok ? 0 : 1;
}
