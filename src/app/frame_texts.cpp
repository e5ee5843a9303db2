/*
 * Turns one collected layout frame into a JSON file: texts and panels are gathered once, converted
 * entry by entry into arrays and written in a single dump. A companion function derives the file's
 * name from the screenshot's path.
 */
#include "app/frame_texts.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ui/laid_out_texts.h"
#include "state/data_manager.h"

namespace {
nlohmann::json ToJson(const Rect& r) {
  return {r.x, r.y, r.width, r.height};
}
}  // namespace

std::string FrameTextsFileFor(const std::string& screenshot) {
  // tour/shot.png becomes tour/shot.texts.json, in the same folder.
  return std::filesystem::path(screenshot).replace_extension(".texts.json").string();
}

bool WriteFrameTexts(const std::string& file) {
  const LaidOutFrame frame = CollectLaidOutTexts();
  nlohmann::json j;
  // The texts are Japanese exactly when the stored language is; every other value reads English.
  j["language"] = DataManager::language.Get() == "ja" ? "ja" : "en";
  j["frame"] = {frame.width, frame.height};
  // Created empty first, so a frame without texts still has the key.
  j["texts"] = nlohmann::json::array();
  for (const LaidOutText& t : frame.texts) {
    j["texts"].push_back({{"path", t.path},
                          {"text", t.text},
                          {"shown", t.shown},
                          {"rect", ToJson(t.rect)},
                          {"ink", ToJson(t.ink)},
                          {"box", ToJson(t.box)},
                          {"clip", ToJson(t.clip)},
                          {"color", {t.color.r, t.color.g, t.color.b, t.color.a}},
                          {"lines", t.lines},
                          {"order", t.order}});
  }
  j["panels"] = nlohmann::json::array();
  for (const LaidOutPanel& p : frame.panels)
    j["panels"].push_back({{"path", p.path}, {"rect", ToJson(p.rect)}, {"alpha", p.alpha}, {"order", p.order}});
  std::ofstream out(file, std::ios::trunc);
  // The replace handler writes U+FFFD for invalid UTF-8, where the default strict one would throw.
  out << j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // A failed open is reported here too, as the stream stays failed through the write.
  return static_cast<bool>(out);
}
