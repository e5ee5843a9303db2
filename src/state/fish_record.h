#pragma once
// FishRecord: one owned fish as the save file holds it, and its encoding as a record of a stored list.
// Fields missing from a stored record keep these defaults; a stored "born_date" that is absent reads as the
// device's clock at the moment of reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "platform/storage/save_file.h"

struct FishRecord {
  int32_t fish_type_id = 0;
  DateTime born_date;
  float body_scale = 1;
  float target_body_scale = 0;
};

// The first `maxRecords` fish under `key`; `total` (if given) gets how many the file holds.
inline std::vector<FishRecord> LoadFishRecords(SaveFile& file, const std::string& key, size_t maxRecords = SIZE_MAX,
                                               size_t* total = nullptr) {
  std::vector<FishRecord> list;
  const size_t n = file.LoadList(key, maxRecords, [&](const RecordReader& r) {
    FishRecord f;
    f.fish_type_id = r.Int("fish_type_id", 0);
    f.born_date = r.Date("born_date", DateTime::Now());
    f.body_scale = r.Scale("body_scale", 1);
    f.target_body_scale = r.Scale("target_body_scale", 0);
    list.push_back(f);
  });
  if (total) *total = n;
  return list;
}

// Stores `list` in place of the file's first `replacing` fish (the records after them stay).
inline void SaveFishRecords(SaveFile& file, const std::string& key, const std::vector<FishRecord>& list,
                            size_t replacing = SIZE_MAX) {
  file.SaveList(
      key, list.size(),
      [&](size_t i, RecordWriter& w) {
        w.Int("fish_type_id", list[i].fish_type_id);
        w.Date("born_date", list[i].born_date);
        w.Scale("body_scale", list[i].body_scale);
        w.Scale("target_body_scale", list[i].target_body_scale);
      },
      replacing);
}
