/*
 * Pairs the draws of two frames by id and compares their key bytes, turning each mismatch into
 * damaged rectangles. The opaque and transparent lists take the same path in that order, so rects
 * lines up with prep.opaque followed by prep.transparent. Each call leaves its records behind for
 * the next one, so lastKey must be the key those records' offsets were taken from.
 */
#include "platform/render/frame_damage.h"

#include <cstring>
#include <unordered_map>

void FrameDamage::Compare(DrawPreparation& prep, const FrameKey& key, const FrameKey& lastKey, int w, int h, bool all,
                          DamageRegion& damage, std::vector<PixelRect>& rects) {
  rects.clear();
  unchanged_.clear();
  CompareList(prep, prep.opaque, lastOpaque_, key, lastKey, w, h, all, damage, rects, &unchanged_);
  CompareList(prep, prep.transparent, lastTransparent_, key, lastKey, w, h, all, damage, rects, nullptr);
}

void FrameDamage::CompareList(DrawPreparation& prep, const std::vector<PreparedDraw>& draws, std::vector<Record>& last,
                              const FrameKey& key, const FrameKey& lastKey, int w, int h, bool all,
                              DamageRegion& damage, std::vector<PixelRect>& rects, std::vector<bool>* unchanged) {
  std::unordered_map<const void*, size_t> before;
  before.reserve(last.size());
  // For a repeated id emplace keeps the first record; the later ones stay unseen and have their
  // rectangles damaged below.
  for (size_t j = 0; j < last.size(); ++j) before.emplace(last[j].id, j);
  std::vector<bool> seen(last.size(), false);
  std::vector<Record> now;
  now.reserve(draws.size());
  size_t highestKept = 0;
  bool reordered = false;
  std::vector<size_t> kept;  // indexes into `now` of the unchanged draws
  for (const PreparedDraw& d : draws) {
    Record r{d.id(), d.keyBegin, d.keyEnd, {}};
    const auto it = before.find(r.id);
    bool same = false;
    if (it != before.end()) {
      const Record& old = last[it->second];
      seen[it->second] = true;
      // Equal lengths are checked first so that memcmp stays inside both spans; the offsets may
      // differ, as 40 to 60 before and 52 to 72 now.
      same = old.keyEnd - old.keyBegin == d.keyEnd - d.keyBegin &&
             std::memcmp(lastKey.data() + old.keyBegin, key.data() + d.keyBegin, d.keyEnd - d.keyBegin) == 0;
      if (unchanged) unchanged->push_back(same);
      // With everything drawn anew (the camera may have moved) rectangles are worked out anew too.
      if (all) {
        same = false;
      } else if (same) {
        r.rect = old.rect;
        // Old positions 0, 2, 1 are a reorder, while 0, 2, 5 only skip draws that changed or went.
        if (!kept.empty() && it->second < highestKept) reordered = true;
        highestKept = std::max(highestKept, it->second);
        kept.push_back(now.size());
      } else {
        damage.Add(old.rect);
      }
    } else if (unchanged) {
      unchanged->push_back(false);
    }
    if (!same) {
      r.rect = prep.ScreenRect(d, w, h);
      damage.Add(r.rect);
    }
    now.push_back(r);
  }
  if (!all) {
    for (size_t j = 0; j < last.size(); ++j) {
      if (!seen[j]) damage.Add(last[j].rect);
    }
  }
  if (reordered) {
    for (size_t i : kept) damage.Add(now[i].rect);
  }
  for (const Record& r : now) rects.push_back(r.rect);
  last = std::move(now);
}
