#pragma once
// Interface pictures and particle sprites, drawn from signed distances with 4 x 4 supersampling.
#include <string>

#include "assets/gen_common.h"

namespace assets {

Image PaintSprite(const std::string& name);  // a file name of sprites/ without ".png"
bool WriteSprites(const std::string& outDir);

}  // namespace assets
