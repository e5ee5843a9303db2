#pragma once
// PNG (and other stb_image formats) reading for sprites.
#include <cstdint>
#include <string>
#include <vector>

namespace UiImageDecoder {
// The picture's size from its header; false if the file is missing or not a picture.
bool Info(const std::string& file, int& width, int& height);
// Straight-alpha RGBA, top row first.
bool Decode(const std::string& file, int& width, int& height, std::vector<uint8_t>& rgba);
}  // namespace UiImageDecoder
