/*
 * Keeps a window's geometry as a small JSON object. Load checks each value before handing any of
 * them over, and Save writes the same five keys through an atomic replace, so a key added to one
 * side needs adding to the other.
 */
#include "app/window_memory.h"

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/bounded_file.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace {
constexpr int kMinSize = 64, kMaxSize = 8192, kMaxCoordinate = 65536;
constexpr size_t kMaxBytes = 4096;  // a few numbers
}  // namespace

WindowMemory::WindowMemory(std::string dataDir) : path_(std::move(dataDir) + "/window.json") {}

bool WindowMemory::Load(SdlDevice::WindowDef& def) const {
  std::string text, error;
  if (ReadBoundedFile(path_, kMaxBytes, text, error) != FileRead::Ok) return false;
  // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object test
  // in intIn.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  auto intIn = [&](const char* key, int lo, int hi, int& out) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return false;
    // The range is checked before narrowing: 4294967360 would otherwise become a width of 64.
    const auto v = j[key].get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  };
  // Values are gathered in a copy, so a bad later key cannot leave def half filled.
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
  if (!Application::dataFolderWritable()) return false;
  const nlohmann::json j = {
      {"width", def.width}, {"height", def.height}, {"x", def.x}, {"y", def.y}, {"fullscreen", def.fullscreen}};
  AtomicWriteError e;
  if (!WriteFileAtomically(path_, j.dump() + "\n", e)) {
    Debug::LogWarning("Window: cannot write " + path_ + " (" + e.text + ")");
    return false;
  }
  return true;
}
