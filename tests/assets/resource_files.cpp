/*
 * Turns GLB, PNG and WAV files into the plain structs the tests inspect. The GLB and WAV loaders
 * read the whole file through ReadBytes and pick header fields out by offset, while PNG decoding
 * is left to stb_image. A loader returns false on failure, and the GLB and WAV ones also explain
 * it in the error text. The Glb methods work on the JSON and binary parts that LoadGlb fills, so
 * it has to succeed first.
 */
#include "assets/resource_files.h"

#include <stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace resources {

std::string Dir() {
  return std::string(PONDREL_BINARY_DIR) + "/resources";
}

// A file that cannot be opened gives an empty vector, which the loaders then reject by their
// minimum size.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Copies the bytes because the offset need not be aligned for a direct read. The value comes out
// in host byte order, which suits these little-endian formats on a little-endian machine. The
// caller makes sure four bytes are there.
static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

bool LoadGlb(const std::string& path, Glb& out, std::string& error) {
  const auto b = ReadBytes(path);
  // 28 bytes is the 12-byte file header plus two chunk headers of 8 bytes each, the least that the
  // reads below need.
  if (b.size() < 28 || U32(b, 0) != 0x46546C67 || U32(b, 4) != 2 || U32(b, 8) != b.size()) {
    error = "not a glTF 2.0 binary of the stated length";
    return false;
  }
  const uint32_t jsonLen = U32(b, 12);
  if (U32(b, 16) != 0x4E4F534A || 20 + jsonLen + 8 > b.size()) {
    error = "no JSON chunk";
    return false;
  }
  out.json = nlohmann::json::parse(b.begin() + 20, b.begin() + 20 + jsonLen);
  // The binary chunk follows the JSON directly. With 100 bytes of JSON, its header is at 120 and
  // its data starts at 128.
  const size_t binAt = 20 + jsonLen;
  const uint32_t binLen = U32(b, binAt);
  if (U32(b, binAt + 4) != 0x004E4942 || binAt + 8 + binLen > b.size()) {
    error = "no BIN chunk";
    return false;
  }
  out.bin.assign(b.begin() + binAt + 8, b.begin() + binAt + 8 + binLen);
  return true;
}

std::vector<float> Glb::Floats(int accessor, int* componentsOut) const {
  const auto& a = json["accessors"][accessor];
  const auto& v = json["bufferViews"][a["bufferView"].get<int>()];
  const std::string type = a["type"];
  // Any type not named here counts as 16 components, the size of a MAT4.
  const int comps = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
  const int ct = a["componentType"];
  const int size = ct == 5126 ? 4 : ct == 5123 ? 2 : ct == 5121 ? 1 : 4;
  const size_t count = a["count"];
  // Both offsets are optional in glTF and add up: a view at 400 with an accessor at 24 starts at
  // byte 424.
  const size_t base = v.value("byteOffset", 0) + a.value("byteOffset", 0);
  std::vector<float> out;
  for (size_t i = 0; i < count * comps; ++i) {
    const uint8_t* p = bin.data() + base + i * size;
    if (ct == 5126) {
      float f;
      std::memcpy(&f, p, 4);
      out.push_back(f);
    } else if (ct == 5123) {
      uint16_t s;
      std::memcpy(&s, p, 2);
      out.push_back(s);
    } else if (ct == 5121) {
      // Integers keep their stored value and are not normalised, so a byte of 255 becomes 255.0.
      out.push_back(*p);
    } else {
      uint32_t u;
      std::memcpy(&u, p, 4);
      out.push_back(static_cast<float>(u));
    }
  }
  if (componentsOut) *componentsOut = comps;
  return out;
}

// Each name is looked up among the direct children of the node reached so far. An empty path
// returns the start node, and if siblings share a name the last one is taken.
int Glb::FindPath(int from, const std::string& path) const {
  std::stringstream ss(path);
  std::string part;
  int node = from;
  while (std::getline(ss, part, '/')) {
    int next = -1;
    for (int c : json["nodes"][node].value("children", std::vector<int>{}))
      if (json["nodes"][c]["name"] == part) next = c;
    if (next < 0) return -1;
    node = next;
  }
  return node;
}

bool LoadPng(const std::string& path, Png& out) {
  int w, h, n;
  // The final 0 asks stb_image to keep the file's own channel count, so the tests can check it.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 0);
  if (!data) return false;
  out.width = w;
  out.height = h;
  out.channels = n;
  out.pixels.assign(data, data + static_cast<size_t>(w) * h * n);
  stbi_image_free(data);
  return true;
}

bool LoadWav(const std::string& path, Wav& out, std::string& error) {
  const auto b = ReadBytes(path);
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
    error = "not a RIFF WAVE file";
    return false;
  }
  // Walks the chunks after the 12-byte RIFF header, so unknown chunks are skipped and the format
  // and data may come in either order.
  size_t at = 12;
  bool fmt = false;
  while (at + 8 <= b.size()) {
    const uint32_t len = U32(b, at + 4);
    if (!std::memcmp(b.data() + at, "fmt ", 4)) {
      uint16_t format, channels, bits;
      std::memcpy(&format, b.data() + at + 8, 2);
      std::memcpy(&channels, b.data() + at + 10, 2);
      std::memcpy(&bits, b.data() + at + 22, 2);
      out.sampleRate = static_cast<int>(U32(b, at + 12));
      out.channels = channels;
      out.bits = bits;
      // Format 1 is plain PCM; with any other the function fails at the end.
      fmt = format == 1;
    } else if (!std::memcmp(b.data() + at, "data", 4) && at + 8 + len <= b.size()) {
      out.samples.resize(len / 2);
      std::memcpy(out.samples.data(), b.data() + at + 8, out.samples.size() * 2);
    }
    // Chunks are padded to an even length: one of 5 bytes moves on by 14, 8 for the header, 5 of
    // data and 1 of padding.
    at += 8 + len + (len & 1);
  }
  if (!fmt || out.samples.empty()) {
    error = "no PCM format or data chunk";
    return false;
  }
  return true;
}

}  // namespace resources
