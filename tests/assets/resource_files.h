#pragma once
// Readers for the generated resources, written against the file formats rather than the generator's code,
// so the tests check what the game will actually load.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace resources {

std::string Dir();  // the build tree's resources/
std::vector<uint8_t> ReadBytes(const std::string& path);

struct Glb {
  nlohmann::json json;
  std::vector<uint8_t> bin;
  // Elements of an accessor as floats (any component type), `components` per element.
  std::vector<float> Floats(int accessor, int* components = nullptr) const;
  // The node at a slash-separated path of names below `from`, or -1.
  int FindPath(int from, const std::string& path) const;
};
bool LoadGlb(const std::string& path, Glb& out, std::string& error);

struct Png {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // decoded, `channels` per pixel
};
bool LoadPng(const std::string& path, Png& out);

struct Wav {
  int sampleRate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;
};
bool LoadWav(const std::string& path, Wav& out, std::string& error);

}  // namespace resources
