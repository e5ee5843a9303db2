#include "platform/ui/sprite.h"

#include <map>
#include <memory>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/ui/ui_image_decoder.h"

namespace {
std::map<std::string, std::unique_ptr<Sprite>>& Cache() {
  static auto* cache = new std::map<std::string, std::unique_ptr<Sprite>>();  // lives for the whole run
  return *cache;
}
}  // namespace

Sprite* Sprite::Load(const std::string& relativePath) {
  PONDREL_ASSERT(!relativePath.empty() && relativePath.front() != '/',
                 "Sprite::Load takes a path relative to Application::resourcesPath(), e.g. \"ui/panel.png\".");
  // Keyed by the whole path, so another resources folder (a test's own) never gets a stale picture.
  const std::string file = Application::resourcesPath() + "/" + relativePath;
  auto& cache = Cache();
  if (auto it = cache.find("file:" + file); it != cache.end()) return it->second.get();
  int w = 0, h = 0;
  if (relativePath.find("..") != std::string::npos || !UiImageDecoder::Info(file, w, h)) {
    Debug::LogError("Sprite: cannot read the picture " + file);
    cache["file:" + file] = nullptr;
    return nullptr;
  }
  auto s = std::make_unique<Sprite>();
  s->name_ = relativePath;
  s->file_ = file;
  s->width_ = w;
  s->height_ = h;
  Sprite* raw = s.get();
  cache["file:" + file] = std::move(s);
  return raw;
}

Sprite* Sprite::Create(const std::string& name, int width, int height, std::vector<uint8_t> rgba) {
  PONDREL_ASSERT(width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4,
                 "Sprite::Create needs width × height × 4 bytes of RGBA.");
  auto s = std::make_unique<Sprite>();
  s->name_ = name;
  s->width_ = width;
  s->height_ = height;
  s->pixels_ = std::move(rgba);
  s->loaded_ = true;
  Sprite* raw = s.get();
  // Made sprites are kept under a unique key so that a second one of the same name does not free the first.
  Cache()["mem:" + name + ":" + std::to_string(reinterpret_cast<uintptr_t>(raw))] = std::move(s);
  return raw;
}

const std::vector<uint8_t>& Sprite::pixels() const {
  if (!loaded_) {
    loaded_ = true;
    int w = 0, h = 0;
    if (!UiImageDecoder::Decode(file_, w, h, pixels_) || w != width_ || h != height_) {
      Debug::LogError("Sprite: cannot decode the picture " + file_);
      pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    }
  }
  return pixels_;
}

void Sprite::ReleasePixels() const {
  if (file_.empty() || !loaded_) return;
  std::vector<uint8_t>().swap(pixels_);
  loaded_ = false;
}

void Sprite::SetPixels(std::vector<uint8_t> rgba) {
  PONDREL_ASSERT(rgba.size() == static_cast<size_t>(width_) * height_ * 4,
                 "Sprite::SetPixels needs width × height × 4 bytes of RGBA.");
  pixels_ = std::move(rgba);
  loaded_ = true;
  file_.clear();  // made in memory from now on
  ++version_;
}
