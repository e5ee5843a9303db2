#include "app/window_memory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace {
constexpr int kMinSize = 64, kMaxSize = 8192, kMaxCoordinate = 65536;
}

WindowMemory::WindowMemory(std::string dataDir) : path_(std::move(dataDir) + "/window.json") {}

bool WindowMemory::Load(SdlDevice::WindowDef& def) const {
  std::ifstream in(path_);
  if (!in) return false;
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  auto intIn = [&](const char* key, int lo, int hi, int& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return false;
    const auto v = j[key].get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  };
  SdlDevice::WindowDef read = def;
  const bool ok = intIn("width", kMinSize, kMaxSize, read.width) && intIn("height", kMinSize, kMaxSize, read.height) &&
                  intIn("x", -kMaxCoordinate, kMaxCoordinate, read.x) &&
                  intIn("y", -kMaxCoordinate, kMaxCoordinate, read.y) && j.contains("fullscreen") &&
                  j["fullscreen"].is_boolean();
  if (!ok) {
    Debug::LogWarning("Window: ignoring " + path_ + " (not a window size and position)");
    return false;
  }
  read.fullscreen = j["fullscreen"].get<bool>();
  read.hasPosition = true;
  def = read;
  return true;
}

bool WindowMemory::Save(const SdlDevice::WindowDef& def) const {
  const nlohmann::json j = {
      {"width", def.width}, {"height", def.height}, {"x", def.x}, {"y", def.y}, {"fullscreen", def.fullscreen}};
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << j.dump() << "\n";
    out.flush();
    if (!out) {
      Debug::LogWarning("Window: cannot write " + tmp);
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
  if (ec) {
    Debug::LogWarning("Window: cannot replace " + path_ + ": " + ec.message());
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
