#pragma once
// SaveFile: the key-value save package. The file is one JSON object; every stored key is a member
// {"__type": <type name>, "value": <value>} in that order:
//
//   int, bool, text     a JSON number, true/false, a JSON string
//   date-time           {"ticks": <64-bit tick count>}
//   list of fish        [{"fish_type_id": n, "born_date": {"ticks": t}, "body_scale": x, "target_body_scale": y}]
//
// A store replaces the member of its key and keeps every other member as it is. Every store rewrites the file
// atomically: the new content goes to a temporary file in the same folder, is flushed to the disk, and is
// renamed over the old file, so a crash or a power loss leaves either the old or the new file.
//
// Bad data: a file that is not a JSON object (or is larger than SAVE_MAX_BYTES, holds a NUL byte or nests
// deeper than the game ever writes), or a member read with the wrong type or whose "__type" names another
// type, throws SaveFileError (its message names the file). Before throwing, the unreadable file is moved
// aside to "<name>.corrupt-<yyyyMMdd-HHmmss>" so that no later store in this run can overwrite what the
// player had; if this run has already stored into it, the bytes as first read are kept there instead.
// A missing file or key is not an error: the caller's default is returned.
//
// Something other than a regular file at the path (a folder, a FIFO, a device) or a file the system will
// not let us read throws SaveFileError too, without moving anything; the same error is thrown again
// without touching the disk until the path changes.
//
// One SaveFile per path; main thread only. The parsed document is kept between calls and re-read only when
// the file on disk changed.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/date_time.h"

class SaveFileError : public std::runtime_error {
 public:
  SaveFileError(const std::string& message, bool unreadable) : std::runtime_error(message), unreadable_(unreadable) {}
  // True when the file's content could not be read (it has been moved aside); false for a failing disk.
  bool unreadable() const { return unreadable_; }

 private:
  bool unreadable_;
};

// One fish as the save file holds it. Fields missing from a stored record keep these defaults; a stored
// "born_date" that is absent reads as the device's clock at the moment of reading.
struct FishRecord {
  int32_t fish_type_id = 0;
  DateTime born_date;
  float body_scale = 1;
  float target_body_scale = 0;
};

class SaveFile {
 public:
  // Far more than the game ever writes (a few kilobytes); a larger file is not ours.
  static constexpr size_t SAVE_MAX_BYTES = 8u << 20;

  explicit SaveFile(std::string path);
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  const std::string& path() const { return path_; }
  // The file name without its folder, as error messages name it.
  std::string fileName() const;

  bool FileExists() const;
  bool KeyExists(const std::string& key);

  int32_t LoadInt(const std::string& key, int32_t defaultValue);
  bool LoadBool(const std::string& key, bool defaultValue);
  std::string LoadString(const std::string& key, const std::string& defaultValue);
  DateTime LoadDateTime(const std::string& key, DateTime defaultValue);
  std::vector<FishRecord> LoadFishList(const std::string& key, const std::vector<FishRecord>& defaultValue = {});

  void SaveInt(const std::string& key, int32_t value);
  void SaveBool(const std::string& key, bool value);
  void SaveString(const std::string& key, const std::string& value);
  void SaveDateTime(const std::string& key, DateTime value);
  void SaveFishList(const std::string& key, const std::vector<FishRecord>& value);

  // Removes the file; a missing file is fine.
  void DeleteFile();

  // The file's bytes as they are (nullopt when there is no file), and their replacement (atomic, as a store).
  std::optional<std::string> ReadRaw() const;
  void ReplaceRaw(const std::string& bytes);
  // Last modification as seconds since 1970-01-01 00:00 UTC (with the file system's sub-second part);
  // nullopt when there is no file.
  std::optional<double> LastModifiedUnixSeconds() const;

  // Why `bytes` would not read back as a save file (not a JSON object, no member, a member that is not a typed
  // value of a known type); nullopt when every member reads. For content from outside, before it replaces the
  // file.
  static std::optional<std::string> ContentProblem(const std::string& bytes);
  // Replaces the file with `bytes` as ReplaceRaw does, after keeping the current file (if any) at `keptPath`.
  // Throws SaveFileError (file untouched) when either write fails.
  void ReplaceRawKeeping(const std::string& bytes, const std::string& keptPath);

  // After a restore the file on disk is the game to start next; what this run holds in memory must not be
  // written over it. A sealed file ignores every store and delete; StoreTextThroughSeal still changes the one
  // member it names.
  void Seal() { sealed_ = true; }
  bool sealed() const { return sealed_; }
  void StoreTextThroughSeal(const std::string& key, const std::string& value);

  // The name an unreadable file was moved to in this run, if any.
  const std::optional<std::string>& quarantinedPath() const { return quarantined_; }

 private:
  struct Doc;
  // The "value" of a member whose "__type" names `typeName` (or nullptr when the key is missing).
  const nlohmann::json* Member(const std::string& key, const char* typeName, const char* expected);
  void Store(const std::string& key, const char* typeName, nlohmann::json value);
  Doc& Document();
  // Throws the error of a file that cannot be read at all; Doc::reading says which file it was.
  [[noreturn]] void CannotRead(const std::string& reason);
  [[noreturn]] void Unreadable(const std::string& reason);
  [[noreturn]] void WrongType(const std::string& key, const char* expected);
  void WriteAtomically(const std::string& bytes) { WriteAtomically(path_, bytes); }
  void WriteAtomically(const std::string& path, const std::string& bytes);

  std::string path_;
  std::unique_ptr<Doc> doc_;
  std::optional<std::string> quarantined_;
  bool sealed_ = false;
  bool throughSeal_ = false;
};
