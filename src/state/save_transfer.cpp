// DataManager's whole-file access for the cloud transfer: read, restore and the seal that keeps a restored file
// exactly as it came.
#include <cstdio>

#include "core/date_time.h"
#include "platform/engine/log.h"
#include "platform/storage/save_file.h"
#include "state/data_manager.h"
#include "state/save_schema.h"

namespace sv = stored_value_detail;

// Built on the first call and handed out by reference afterwards. RestoreSaveFile checks incoming
// bytes against this table, so each key has to be listed with the kind its value is stored as.
const save_codec::Schema& SaveSchema() {
  using K = save_codec::ValueKind;
  static const save_codec::Schema schema = {
      {"UserGold", K::Int},
      {"isClockMode", K::Bool},
      {"start_time", K::Date},
      {"cleanup_date", K::Date},
      {"feed_date", K::Date},
      {"feed_bonus_date", K::Date},
      {"grow_date", K::Date},
      {"reward_watch_count", K::Int},
      {"reward_watch_date", K::Date},
      {"tutorial_status", K::Int},
      {"BGM", K::Int},
      {"waterSound", K::Bool},
      {"NeverSleep", K::Bool},
      {"date_format", K::Int},
      {"language", K::Text},
      {"reviewAsked", K::Int},
      {"AutoFeed", K::Int},
      {"bg_type", K::Int},
      {"substrate", K::Int},
      {"SubstrateMax", K::Int},
      {"deco", K::Int},
      {"DecoMax", K::Int},
      {"plant", K::Int},
      {"PlantMax", K::Int},
      {"whatsNewVersion", K::Text},
      {"transferCode", K::Text},
      {"player_fish_list", K::RecordList},
  };
  return schema;
}

std::optional<std::string> DataManager::ReadSaveFileBytes() {
  return sv::Store().ReadRaw();
}

std::optional<double> DataManager::SaveFileModifiedTime() {
  return sv::Store().LastModifiedUnixSeconds();
}

// Checks first, replaces second, seals last: a refused file or a failed write returns before Seal,
// leaving this run's storing as it was. `problem` is filled on those two paths and left untouched
// on success.
DataManager::RestoreResult DataManager::RestoreSaveFile(const std::string& bytes, std::string& problem) {
  // What a start-up would take whole, and no more fish than a tank keeps.
  if (auto why = SaveFile::ContentProblem(bytes, SaveSchema(), size_t(FISH_KEEP_MAX))) {
    problem = *why;
    return RestoreResult::NotASaveFile;
  }
  SaveFile& file = sv::Store();
  const DateTime now = DateTime::Now();
  char stamp[32];
  // Zero-padded, so names sort by time: 5 March 2024, 07:08:09 gives "20240305-070809", 15
  // characters plus the terminator.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  try {
    file.ReplaceRawKeeping(bytes, file.path() + ".before-restore-" + stamp);
  } catch (const SaveFileError& e) {
    problem = e.what();
    return RestoreResult::WriteFailed;
  }
  // Values cached in memory are not reloaded here and may still belong to the replaced file; the
  // seal keeps a later write from mixing them into the restored one.
  file.Seal();
  Debug::Log("The save file was restored; this run stores nothing more into it");
  return RestoreResult::Restored;
}

// After a restore an ordinary assignment would be held back by the seal, so the code is emptied
// directly in the file.
void DataManager::ClearTransferCodeAfterRestore() {
  SaveFile& file = sv::Store();
  if (file.sealed())
    file.StoreTextThroughSeal("transferCode", "");
  else
    transferCode = "";
}

bool DataManager::saveFileRestored() {
  return sv::Store().sealed();
}
