// pondrel_assetgen: writes every generated resource of the game into one folder (see README.md).
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/fish_assets.h"

int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: pondrel_assetgen --out DIR\n");
    return 2;
  }
  bool ok = assets::WriteFishAssets(out);
  return ok ? 0 : 1;
}
