#pragma once
// BackupStore: where the server keeps issued codes and backed-up files. Keys are digests (never a code or a
// user field in the clear), every statement is prepared, and a failing database throws StoreError.
//
//   codes    code_hash (unique), user_key (unique), created_at
//   backups  (user_key, file_name) primary key, file_time, data, updated_at
//   rate_limits (bucket, client) primary key, window_start, hits    PostgreSQL only: shared by every instance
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
  // Workers worth running against this store: more only queue at a store that writes one at a time.
  virtual int PreferredWorkers() const { return 4; }
  // A cheap query that proves the database answers (the health check); throws StoreError when it does not.
  virtual void Ping() = 0;

  // Rate-limit counts kept in the database, so that every instance on it counts together. A store that keeps
  // none answers false to KeepsLimits, and the server counts in its own memory.
  virtual bool KeepsLimits() const { return false; }
  // Counts one event of `client` in `bucket` unless the window that began at most `window` seconds ago already
  // holds `limit`; true when it was counted.
  virtual bool CountEvent(const std::string& bucket, const std::string& client, int limit, int64_t now,
                          int64_t window) {
    (void)bucket, (void)client, (void)limit, (void)now, (void)window;
    return true;
  }
  // Events of `client` in `bucket` in its current window.
  virtual int EventCount(const std::string& bucket, const std::string& client, int64_t now, int64_t window) {
    (void)bucket, (void)client, (void)now, (void)window;
    return 0;
  }
  // Forgets counts of windows that ended before `cutoff`.
  virtual void ForgetEvents(int64_t cutoff) { (void)cutoff; }
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://"); throws StoreError with a reason.
std::unique_ptr<BackupStore> OpenBackupStore(const std::string& spec);
std::unique_ptr<BackupStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<BackupStore> OpenPostgresStore(const std::string& conninfo);
