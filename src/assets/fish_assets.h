#pragma once
// Writes the fish resources: models/<variety>.glb, fish/body_NN.png, fish/fin_NN.png, fish/kinds.json and
// thumbs/thumbN.png.
#include <string>

#include "assets/gen_common.h"

namespace assets {

bool WriteFishAssets(const std::string& outDir);
// The fish of a kind rendered from the side, head to the left, on transparent background.
Image RenderFishPicture(int fishTypeId, int size);

}  // namespace assets
