#pragma once
// The laid-out texts of the frame being shown, as JSON beside its screenshot (--dump-texts), so automated
// tours can check that every text fits its place, overlaps none and is in the game's language:
//   {"language": "ja", "frame": [W, H], "texts": [{"path", "text", "shown", "rect", "ink", "box", "clip",
//    "color", "lines", "order"}...], "panels": [{"path", "rect", "alpha", "order"}...]}
// Rects are [x, y, width, height] in the screenshot's pixels from its top-left corner.
#include <string>

// Where the texts of a screenshot go: its name with the extension replaced by ".texts.json".
std::string FrameTextsFileFor(const std::string& screenshot);
bool WriteFrameTexts(const std::string& file);
