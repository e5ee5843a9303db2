#pragma once
// The menu's four button icons (sprites/icon_*.png): white line pictures with a soft shadow, drawn from signed
// distances with 4 x 4 supersampling.
#include <string>

#include "assets/gen_common.h"

namespace assets {

Image PaintMenuIcon(const std::string& name);  // "cleanup", "shop", "clock", "options"
bool WriteMenuIcons(const std::string& outDir);

}  // namespace assets
