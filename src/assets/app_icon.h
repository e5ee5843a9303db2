#pragma once
// The application icon: a goldfish in a round-cornered tank of teal water, drawn at every size the desktop
// asks for (hicolor theme) rather than scaled from one picture, so small sizes stay crisp.
#include <string>

#include "assets/gen_common.h"

namespace assets {

inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

Image PaintAppIcon(int size);
// icons/hicolor/<n>x<n>/apps/pondrel.png for every size.
bool WriteAppIcons(const std::string& outDir);

}  // namespace assets
