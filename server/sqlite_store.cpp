// The embedded store: one SQLite file, one connection guarded by a mutex, write-ahead log.
#include <sqlite3.h>

#include <mutex>

#include "backup_store.h"

namespace {
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: cannot prepare a statement: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* Begin() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return stmt_;
  }
  void Text(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
  void Blob(int i, const std::string& s) { sqlite3_bind_blob(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
  void Int(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  int Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT)
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    return rc;
  }
  sqlite3_stmt* raw() { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore : public BackupStore {
 public:
  explicit SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("sqlite: cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec(
        "CREATE TABLE IF NOT EXISTS codes (code_hash TEXT NOT NULL UNIQUE, user_key TEXT NOT NULL UNIQUE, "
        "created_at INTEGER NOT NULL)");
    Exec(
        "CREATE TABLE IF NOT EXISTS backups (user_key TEXT NOT NULL, file_name TEXT NOT NULL, "
        "file_time INTEGER NOT NULL, data BLOB NOT NULL, updated_at INTEGER NOT NULL, "
        "PRIMARY KEY (user_key, file_name))");
    Exec("CREATE INDEX IF NOT EXISTS backups_updated ON backups (updated_at)");
    addCode_ = std::make_unique<Statement>(db_, "INSERT INTO codes (code_hash, user_key, created_at) VALUES (?, ?, ?)");
    knownUser_ = std::make_unique<Statement>(db_, "SELECT 1 FROM codes WHERE user_key = ?");
    put_ = std::make_unique<Statement>(
        db_,
        "INSERT INTO backups (user_key, file_name, file_time, data, updated_at) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (user_key, file_name) DO UPDATE SET file_time = excluded.file_time, data = excluded.data, "
        "updated_at = excluded.updated_at");
    get_ = std::make_unique<Statement>(db_, "SELECT data FROM backups WHERE user_key = ? AND file_name = ?");
    remove_ = std::make_unique<Statement>(db_, "DELETE FROM backups WHERE user_key = ? AND file_name = ?");
    expire_ = std::make_unique<Statement>(db_, "DELETE FROM backups WHERE updated_at < ?");
    countBackups_ = std::make_unique<Statement>(db_, "SELECT COUNT(*) FROM backups");
    countCodes_ = std::make_unique<Statement>(db_, "SELECT COUNT(*) FROM codes");
  }
  ~SqliteStore() override {
    addCode_.reset();
    knownUser_.reset();
    put_.reset();
    get_.reset();
    remove_.reset();
    expire_.reset();
    countBackups_.reset();
    countCodes_.reset();
    sqlite3_close(db_);
  }

  bool AddCode(const std::string& codeHash, const std::string& userKey, int64_t now) override {
    std::lock_guard lock(mutex_);
    addCode_->Begin();
    addCode_->Text(1, codeHash);
    addCode_->Text(2, userKey);
    addCode_->Int(3, now);
    return addCode_->Step() == SQLITE_DONE;
  }
  bool KnownUser(const std::string& userKey) override {
    std::lock_guard lock(mutex_);
    knownUser_->Begin();
    knownUser_->Text(1, userKey);
    return knownUser_->Step() == SQLITE_ROW;
  }
  void Put(const std::string& userKey, const std::string& fileName, int64_t fileTime, const std::string& data,
           int64_t now) override {
    std::lock_guard lock(mutex_);
    put_->Begin();
    put_->Text(1, userKey);
    put_->Text(2, fileName);
    put_->Int(3, fileTime);
    put_->Blob(4, data);
    put_->Int(5, now);
    if (put_->Step() != SQLITE_DONE) throw StoreError("sqlite: the backup was not stored");
  }
  std::optional<std::string> Get(const std::string& userKey, const std::string& fileName) override {
    std::lock_guard lock(mutex_);
    get_->Begin();
    get_->Text(1, userKey);
    get_->Text(2, fileName);
    if (get_->Step() != SQLITE_ROW) return std::nullopt;
    const void* p = sqlite3_column_blob(get_->raw(), 0);
    const int n = sqlite3_column_bytes(get_->raw(), 0);
    std::string out(p ? static_cast<const char*>(p) : "", size_t(n));
    get_->Begin();  // release the read
    return out;
  }
  void Remove(const std::string& userKey, const std::string& fileName) override {
    std::lock_guard lock(mutex_);
    remove_->Begin();
    remove_->Text(1, userKey);
    remove_->Text(2, fileName);
    remove_->Step();
  }
  int64_t Expire(int64_t cutoff) override {
    std::lock_guard lock(mutex_);
    expire_->Begin();
    expire_->Int(1, cutoff);
    expire_->Step();
    return sqlite3_changes(db_);
  }
  int64_t BackupCount() override { return Count(*countBackups_); }
  int64_t CodeCount() override { return Count(*countCodes_); }

 private:
  int64_t Count(Statement& s) {
    std::lock_guard lock(mutex_);
    s.Begin();
    s.Step();
    const int64_t n = sqlite3_column_int64(s.raw(), 0);
    s.Begin();
    return n;
  }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string why = err ? err : "unknown error";
      sqlite3_free(err);
      throw StoreError("sqlite: " + why);
    }
  }

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::unique_ptr<Statement> addCode_, knownUser_, put_, get_, remove_, expire_, countBackups_, countCodes_;
};
}  // namespace

std::unique_ptr<BackupStore> OpenSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

std::unique_ptr<BackupStore> OpenBackupStore(const std::string& spec) {
  if (spec.rfind("sqlite:", 0) == 0) {
    const std::string path = spec.substr(7);
    if (path.empty()) throw StoreError("--db sqlite:PATH needs a path");
    return OpenSqliteStore(path);
  }
  if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0) return OpenPostgresStore(spec);
  throw StoreError("--db must be sqlite:PATH or postgresql://...");
}
