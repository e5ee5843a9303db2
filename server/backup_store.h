#pragma once
// BackupStore: where the server keeps issued codes and backed-up files. Keys are digests (never a code or a
// user field in the clear), every statement is prepared, and a failing database throws StoreError.
//
//   codes    code_hash (unique), user_key (unique), created_at
//   backups  (user_key, file_name) primary key, file_time, data, updated_at
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BackupStore {
 public:
  virtual ~BackupStore() = default;
  // False when the code or its user key is already taken (the caller draws another code).
  virtual bool AddCode(const std::string& codeHash, const std::string& userKey, int64_t now) = 0;
  virtual bool KnownUser(const std::string& userKey) = 0;
  virtual void Put(const std::string& userKey, const std::string& fileName, int64_t fileTime, const std::string& data,
                   int64_t now) = 0;
  virtual std::optional<std::string> Get(const std::string& userKey, const std::string& fileName) = 0;
  virtual void Remove(const std::string& userKey, const std::string& fileName) = 0;
  // Deletes backups last written before `cutoff`; returns how many went. Codes stay: a device keeps its code
  // for every later backup.
  virtual int64_t Expire(int64_t cutoff) = 0;
  virtual int64_t BackupCount() = 0;
  virtual int64_t CodeCount() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://"); throws StoreError with a reason.
std::unique_ptr<BackupStore> OpenBackupStore(const std::string& spec);
std::unique_ptr<BackupStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<BackupStore> OpenPostgresStore(const std::string& conninfo);
