// DataManager's whole-file access for the cloud transfer: read, restore and the seal that keeps a restored file
// exactly as it came.
#include <cstdio>

#include "core/date_time.h"
#include "platform/engine/log.h"
#include "platform/storage/save_file.h"
#include "state/data_manager.h"

namespace sv = stored_value_detail;

std::optional<std::string> DataManager::ReadSaveFileBytes() {
  return sv::Store().ReadRaw();
}

std::optional<double> DataManager::SaveFileModifiedTime() {
  return sv::Store().LastModifiedUnixSeconds();
}

DataManager::RestoreResult DataManager::RestoreSaveFile(const std::string& bytes, std::string& problem) {
  if (auto why = SaveFile::ContentProblem(bytes)) {
    problem = *why;
    return RestoreResult::NotASaveFile;
  }
  SaveFile& file = sv::Store();
  const DateTime now = DateTime::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  try {
    file.ReplaceRawKeeping(bytes, file.path() + ".before-restore-" + stamp);
  } catch (const SaveFileError& e) {
    problem = e.what();
    return RestoreResult::WriteFailed;
  }
  file.Seal();
  Debug::Log("The save file was restored; this run stores nothing more into it");
  return RestoreResult::Restored;
}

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
