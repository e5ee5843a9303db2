#pragma once
// The colourings of the 31 goldfish kinds, painted as body and fin textures.
#include <string>

#include "assets/fish_model.h"
#include "assets/gen_common.h"
#include "state/catalogue.h"

namespace assets {

constexpr int kFishKindCount = catalogue::FISH_TYPE_NUM;
constexpr int kBodyTextureSize = 256;  // square
constexpr int kFinTextureSize = 128;   // square, alpha = opacity

struct FishKind {
  int id;
  const char* name;  // English name of the kind
  Variety variety;
  float sheen;  // 0 matt ... 1 strongly metallic scales
};

const FishKind& KindOf(int id);
Image PaintBody(int id);
Image PaintFin(int id);

}  // namespace assets
