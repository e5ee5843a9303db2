#pragma once
// The tank's dressing: background pictures, substrate textures, ornaments, plants and the food pellet.
#include <string>

#include "assets/gen_common.h"
#include "assets/model.h"
#include "state/catalogue.h"

namespace assets {

constexpr int kBackgroundCount = catalogue::BACKGROUND_NUM;
constexpr int kBackgroundWidth = 512, kBackgroundHeight = 1024;
constexpr int kSubstrateCount = catalogue::SUBSTRATE_NUM + 1;  // 0 is the bare floor
constexpr int kSubstrateSize = 512;
constexpr int kDecoCount = catalogue::DECO_NUM + 1;    // 0 is none
constexpr int kPlantCount = catalogue::PLANT_NUM + 1;  // 0 is none

Image PaintBackground(int bgType);
Image PaintSubstrate(int substrate);
Model BuildDeco(int deco);
Model BuildPlant(int plant);
Model BuildFood();
// An ornament or a plant on a pale tile, size x size pixels (the shop's item pictures).
Image RenderDressingPicture(const Model& model, int size);

bool WriteDressing(const std::string& outDir);

}  // namespace assets
