/*
 * Holds pictures as RGBA bytes and puts off decoding those that come from a file. LoadFromFile
 * reads the size alone and leaves the path in file_; a non-empty file_ means the pixels are still
 * to decode, and pixels() then runs Decode, which takes a result DecodeAhead started or reads the
 * file itself. source_ remembers the file afterwards, so ReleasePixels can drop the bytes and put
 * the path back into file_. SetPixel clears source_, which keeps the changed picture in memory.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "platform/engine/log.h"

namespace {
std::atomic<uint64_t> g_nextId{1};

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::string error;  // empty when decoded
};

Decoded DecodeFile(const std::string& path) {
  Decoded d;
  int n = 0;
  // The flip setting belongs to the calling thread, so decoding ahead does not disturb stb_image's
  // use on other threads.
  stbi_set_flip_vertically_on_load_thread(1);
  stbi_uc* data = stbi_load(path.c_str(), &d.width, &d.height, &n, 4);
  stbi_set_flip_vertically_on_load_thread(0);
  if (!data) {
    d.error = stbi_failure_reason() ? stbi_failure_reason() : "?";
    return d;
  }
  d.pixels.assign(data, data + static_cast<size_t>(d.width) * d.height * 4);
  stbi_image_free(data);
  return d;
}

std::mutex g_aheadMutex;
std::map<std::string, std::future<Decoded>> g_ahead;  // by path, until a texture takes it
uint8_t ToByte(float v) {
  // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to
  // 255.
  return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f);
}
}  // namespace

Texture::Texture(int width, int height, Color fill) : width_(width), height_(height), id_(g_nextId++) {
  PONDREL_ASSERT(width > 0 && height > 0, "Texture size must be positive. Check the width and height you pass.");
  pixels_.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = ToByte(fill.r);
    pixels_[i + 1] = ToByte(fill.g);
    pixels_[i + 2] = ToByte(fill.b);
    pixels_[i + 3] = ToByte(fill.a);
  }
}

std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, std::vector<uint8_t> rgba) {
  PONDREL_ASSERT(rgba.size() == static_cast<size_t>(width) * height * 4,
                 "Texture::FromRGBA needs width * height * 4 bytes.");
  auto t = std::make_shared<Texture>(width, height);
  t->pixels_ = std::move(rgba);
  return t;
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path) {
  int w = 0, h = 0, n = 0;
  if (!stbi_info(path.c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
    Debug::LogError("Texture: cannot load " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    return nullptr;
  }
  auto t = std::make_shared<Texture>(1, 1);
  t->width_ = w;
  t->height_ = h;
  t->pixels_.clear();
  t->file_ = path;
  t->source_ = path;
  t->name = path;
  return t;
}

void Texture::DecodeAhead(const std::string& path) {
  std::lock_guard lock(g_aheadMutex);
  if (!g_ahead.count(path)) g_ahead[path] = std::async(std::launch::async, DecodeFile, path);
}

void Texture::Decode() const {
  const std::string path = std::move(file_);
  // A moved-from string may still hold text, and a non-empty file_ would make pixels() decode
  // again.
  file_.clear();
  std::future<Decoded> ahead;
  {
    std::lock_guard lock(g_aheadMutex);
    if (auto it = g_ahead.find(path); it != g_ahead.end()) {
      ahead = std::move(it->second);
      g_ahead.erase(it);
    }
  }
  // Waits outside the lock, so other paths can be started or taken meanwhile.
  Decoded d = ahead.valid() ? ahead.get() : DecodeFile(path);
  if (!d.error.empty() || d.width != width_ || d.height != height_) {
    Debug::LogError("Texture: cannot load " + path + ": " + (d.error.empty() ? "the picture changed size" : d.error));
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 128);
  } else {
    pixels_ = std::move(d.pixels);
  }
}

std::shared_ptr<Texture> Texture::White() {
  static std::shared_ptr<Texture> white = std::make_shared<Texture>(1, 1, Color::White());
  return white;
}

void Texture::ReleasePixels() const {
  if (source_.empty() || !file_.empty()) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels_);
  file_ = source_;
}

void Texture::SetPixel(int x, int y, Color c) {
  pixels();
  // Otherwise ReleasePixels would drop the change and bring the file's pixels back. This happens
  // for a point outside the picture too.
  source_.clear();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
  pixels();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}
