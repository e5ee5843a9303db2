#pragma once
// SaveFile: the key-value save package. The file is one JSON object; every stored key is a member
// {"__type": <type name>, "value": <value>} in that order (the encodings are save_codec.h's).
//
// A store replaces the member of its key and keeps every other member as it is. Every store rewrites the file
// atomically (core/atomic_file.h), so a crash or a power loss leaves either the old or the new file. Stores
// inside a batch (BeginBatch .. CommitBatch) are held in memory and written as one rewrite at the end.
//
// Start-up: Check() reads the file once and says whether it can be read whole, changing nothing. A file that
// cannot be read is then held (Hold): reads see an empty document and stores stay in memory, so nothing is
// written until the player chooses (SetAside and Release for a new tank).
//
// Later bad data: a file that is not a save document, or a member read with the wrong type, throws
// SaveFileError (its message names the file). Before throwing, the unreadable file is moved aside to
// "<name>.corrupt-<yyyyMMdd-HHmmss>" so that no later store in this run can overwrite what the player had.
// A missing file or key is not an error: the caller's default is returned. Something other than a regular
// file at the path or a file the system will not let us read throws SaveFileError too, without moving
// anything, and again without touching the disk until the path changes.
//
// One SaveFile per path; main thread only. The parsed document is kept between calls and re-read only when
// the file on disk changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "platform/storage/save_codec.h"

class SaveFileError : public std::runtime_error {
 public:
  SaveFileError(const std::string& message, bool unreadable, int errnum = 0)
      : std::runtime_error(message), unreadable_(unreadable), errnum_(errnum) {}
  // True when the file's content could not be read (it has been moved aside); false for a failing disk.
  bool unreadable() const { return unreadable_; }
  // The system's error number of a failing disk (ENOSPC, EROFS, ...), 0 when there is none.
  int errnum() const { return errnum_; }

 private:
  bool unreadable_;
  int errnum_;
};

// One record of a stored list, read field by field; a missing field gives the caller's default.
class RecordReader {
 public:
  explicit RecordReader(const nlohmann::json& record) : record_(record) {}
  int32_t Int(const char* field, int32_t fallback) const;
  DateTime Date(const char* field, DateTime fallback) const;
  float Scale(const char* field, float fallback) const;

 private:
  const nlohmann::json& record_;
};

class RecordWriter {
 public:
  explicit RecordWriter(nlohmann::json& record) : record_(record) {}
  void Int(const char* field, int32_t v);
  void Date(const char* field, DateTime v);
  void Scale(const char* field, float v);

 private:
  nlohmann::json& record_;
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

  // ---- start-up ------------------------------------------------------------------------------------
  enum class Health { Ok, CannotRead, Damaged };
  struct CheckResult {
    Health health = Health::Ok;
    std::string reason;  // names the file; empty when Ok
    int errnum = 0;      // for CannotRead: the system's error number, when there is one
  };
  // Reads the file once, checks every member against `schema` (lists of any length), changes nothing.
  CheckResult Check(const save_codec::Schema& schema);
  // From now on reads see an empty document and stores stay in memory; the disk is left as it is.
  void Hold();
  bool held() const { return held_; }
  // Moves the file aside to "<name>.corrupt-<time>" and returns that name; nullopt (with `error`) on failure.
  std::optional<std::string> SetAside(std::string& error);
  // Back to the disk after Hold: what was held in memory is dropped, the file is read anew.
  void Release();

  // ---- values --------------------------------------------------------------------------------------
  bool FileExists() const;
  bool KeyExists(const std::string& key);

  int32_t LoadInt(const std::string& key, int32_t defaultValue);
  bool LoadBool(const std::string& key, bool defaultValue);
  std::string LoadString(const std::string& key, const std::string& defaultValue);
  DateTime LoadDateTime(const std::string& key, DateTime defaultValue);
  // Calls `each` for the first `maxRecords` records of the list under `key`; returns how many the file holds.
  size_t LoadList(const std::string& key, size_t maxRecords, const std::function<void(const RecordReader&)>& each);

  void SaveInt(const std::string& key, int32_t value);
  void SaveBool(const std::string& key, bool value);
  void SaveString(const std::string& key, const std::string& value);
  void SaveDateTime(const std::string& key, DateTime value);
  // Stores `count` records written by `each` in place of the file's first `replacing` records; the file's
  // records after those stay as they are.
  void SaveList(const std::string& key, size_t count, const std::function<void(size_t, RecordWriter&)>& each,
                size_t replacing);

  // ---- batches -------------------------------------------------------------------------------------
  // Stores between BeginBatch and the matching CommitBatch are one rewrite; nested batches join the outer
  // one. RollbackBatch drops every store of the batch (memory back to its start).
  void BeginBatch();
  void CommitBatch();
  void RollbackBatch();
  int batchDepth() const { return batchDepth_; }

  // Told of every rewrite: before it (done false) and once it is on disk (done true), with the keys stored
  // since the last rewrite and a digest of the bytes written (64-bit FNV-1a).
  using RewriteObserver = std::function<void(bool done, const std::vector<std::string>& keys, uint64_t digest)>;
  void SetRewriteObserver(RewriteObserver observer) { observer_ = std::move(observer); }

  // Removes the file; a missing file is fine.
  void DeleteFile();

  // The file's bytes as they are (nullopt when there is no file), and their replacement (atomic, as a store).
  std::optional<std::string> ReadRaw() const;
  void ReplaceRaw(const std::string& bytes);
  // Last modification as seconds since 1970-01-01 00:00 UTC (with the file system's sub-second part);
  // nullopt when there is no file.
  std::optional<double> LastModifiedUnixSeconds() const;

  // Why `bytes` would not read back whole as a save file (not a document, no member, a member of another kind
  // than `schema` gives it, a list longer than `maxRecords`); nullopt when every member reads.
  static std::optional<std::string> ContentProblem(const std::string& bytes, const save_codec::Schema& schema = {},
                                                   size_t maxRecords = SIZE_MAX);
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
  // Writes the document as it is in memory.
  void Flush();
  Doc& Document();
  [[noreturn]] void CannotRead(const std::string& reason, int errnum);
  [[noreturn]] void Unreadable(const std::string& reason);
  [[noreturn]] void WrongType(const std::string& key, const char* expected);
  std::string KeptName() const;
  void WriteAtomically(const std::string& path, const std::string& bytes);

  std::string path_;
  std::unique_ptr<Doc> doc_;
  std::optional<std::string> quarantined_;
  bool sealed_ = false;
  bool throughSeal_ = false;
  bool held_ = false;
  int batchDepth_ = 0;
  bool batchDirty_ = false;
  std::vector<std::string> changed_;  // keys stored since the last rewrite
  RewriteObserver observer_;
};
