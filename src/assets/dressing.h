#pragma once
// The tank's dressing: background pictures, substrate textures, ornaments, plants and the food pellet.
#include <string>

#include "assets/gen_common.h"
#include "assets/model.h"

namespace assets {

constexpr int kBackgroundCount = 8;
constexpr int kBackgroundWidth = 512, kBackgroundHeight = 1024;
constexpr int kSubstrateCount = 5;  // 0 is the bare floor
constexpr int kSubstrateSize = 512;
constexpr int kDecoCount = 5;   // 1-4 are models
constexpr int kPlantCount = 3;  // 1-2 are models

Image PaintBackground(int bgType);
Image PaintSubstrate(int substrate);
Model BuildDeco(int deco);
Model BuildPlant(int plant);
Model BuildFood();

bool WriteDressing(const std::string& outDir);

}  // namespace assets
