// The embedded store: one SQLite file, one connection guarded by a mutex, write-ahead log.
#include <sqlite3.h>

#include <filesystem>
#include <mutex>

#include "backup_store.h"

namespace {
// Owns one prepared statement, which the store keeps and runs many times. Parameter numbers start
// at 1, result columns at 0.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite: cannot prepare a statement: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Text(int i, const std::string& s) { sqlite3_bind_text(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
  void Blob(int i, const std::string& s) { sqlite3_bind_blob(stmt_, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
  void Int(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  int Step() {
    const int rc = sqlite3_step(stmt_);
    // A constraint violation is returned, not thrown, so that AddCode can report a duplicate as
    // false; Put turns it into an error itself.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT)
      throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    return rc;
  }
  sqlite3_stmt* raw() { return stmt_; }
  void Reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; clearing them frees the copies, such as a whole
    // backup, and leaves nothing behind for the next use.
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// One use of a statement. The reset on the way out, whatever the path, ends the statement's read: a statement
// left on a row keeps a read transaction open, and the log can then never be checkpointed.
class Use {
 public:
  explicit Use(Statement& s) : s_(s) {}
  ~Use() { s_.Reset(); }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  Statement* operator->() { return &s_; }

 private:
  Statement& s_;
};

// All calls share one connection and one set of statements, so a call holds mutex_ from before its
// first bind until its result has been copied out.
class SqliteStore : public BackupStore {
 public:
  explicit SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // The message belongs to the connection and is copied before the close, which is needed even
      // after a failed open. db_ is null when SQLite could not allocate the connection.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("sqlite: cannot open " + path + ": " + why);
    }
    // Set before the first statement, so that those below wait up to 5 seconds for another
    // process's lock instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode this skips the disk sync at each commit: a power loss may drop the latest
    // commits but does not corrupt the database.
    Exec("PRAGMA synchronous=NORMAL");
    // Checkpoints every 1 MiB of log, and a log grown past 1 MiB (a burst) is cut back after a checkpoint.
    Exec("PRAGMA wal_autocheckpoint=256");
    Exec("PRAGMA journal_size_limit=1048576");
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
    ping_ = std::make_unique<Statement>(db_, "SELECT COUNT(*) FROM sqlite_schema");
  }
  ~SqliteStore() override {
    // Statements must be finalized before the connection closes: sqlite3_close refuses while any
    // remain, and the members would otherwise be destroyed only after this body.
    addCode_.reset();
    knownUser_.reset();
    put_.reset();
    get_.reset();
    remove_.reset();
    expire_.reset();
    countBackups_.reset();
    countCodes_.reset();
    ping_.reset();
    sqlite3_close(db_);
  }

  bool AddCode(const std::string& codeHash, const std::string& userKey, int64_t now) override {
    std::lock_guard lock(mutex_);
    // Declared after the lock and so destroyed before it: the statement is reset while the mutex
    // is still held. The other methods keep the same order.
    Use s(*addCode_);
    s->Text(1, codeHash);
    s->Text(2, userKey);
    s->Int(3, now);
    return s->Step() == SQLITE_DONE;
  }
  bool KnownUser(const std::string& userKey) override {
    std::lock_guard lock(mutex_);
    Use s(*knownUser_);
    s->Text(1, userKey);
    return s->Step() == SQLITE_ROW;
  }
  void Put(const std::string& userKey, const std::string& fileName, int64_t fileTime, const std::string& data,
           int64_t now) override {
    std::lock_guard lock(mutex_);
    Use s(*put_);
    s->Text(1, userKey);
    s->Text(2, fileName);
    s->Int(3, fileTime);
    s->Blob(4, data);
    s->Int(5, now);
    if (s->Step() != SQLITE_DONE) throw StoreError("sqlite: the backup was not stored");
  }
  std::optional<std::string> Get(const std::string& userKey, const std::string& fileName) override {
    std::lock_guard lock(mutex_);
    Use s(*get_);
    s->Text(1, userKey);
    s->Text(2, fileName);
    if (s->Step() != SQLITE_ROW) return std::nullopt;
    // SQLite returns a null pointer for an empty blob, so an empty backup becomes an empty string,
    // not nullopt. The bytes are copied here because the reset on return invalidates p.
    const void* p = sqlite3_column_blob(s->raw(), 0);
    const int n = sqlite3_column_bytes(s->raw(), 0);
    return std::string(p ? static_cast<const char*>(p) : "", size_t(n));
  }
  void Remove(const std::string& userKey, const std::string& fileName) override {
    std::lock_guard lock(mutex_);
    Use s(*remove_);
    s->Text(1, userKey);
    s->Text(2, fileName);
    s->Step();
  }
  int64_t Expire(int64_t cutoff) override {
    std::lock_guard lock(mutex_);
    Use s(*expire_);
    s->Int(1, cutoff);
    s->Step();
    // This is the row count of the connection's latest change, so it is read before the mutex lets
    // another thread write.
    return sqlite3_changes(db_);
  }
  int64_t BackupCount() override { return Count(*countBackups_); }
  int64_t CodeCount() override { return Count(*countCodes_); }
  // The query reads the schema table and so needs the database itself, which a bare SELECT 1 would
  // not.
  void Ping() override { Count(*ping_); }

 private:
  int64_t Count(Statement& statement) {
    // The mutex is taken here and std::mutex is not recursive, so a caller must not hold it
    // already.
    std::lock_guard lock(mutex_);
    Use s(statement);
    if (s->Step() != SQLITE_ROW) throw StoreError("sqlite: no answer");
    return sqlite3_column_int64(s->raw(), 0);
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
  std::unique_ptr<Statement> addCode_, knownUser_, put_, get_, remove_, expire_, countBackups_, countCodes_, ping_;
};
}  // namespace

std::unique_ptr<BackupStore> OpenSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

std::unique_ptr<BackupStore> OpenBackupStore(const std::string& spec) {
  if (spec.rfind("sqlite:", 0) == 0) {
    // Drops the 7 characters of the prefix: "sqlite:data/b.db" gives "data/b.db", whose folder is
    // "data". A bare "b.db" has no folder part and skips the check below.
    const std::string path = spec.substr(7);
    if (path.empty()) throw StoreError("--db sqlite:PATH needs a path");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // SQLite creates a missing file but not its folder. With ec a failed lookup does not throw and
    // counts as no folder.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      throw StoreError("sqlite: the folder " + folder.string() + " does not exist (create it first)");
    return OpenSqliteStore(path);
  }
  // The URL is passed on whole, since libpq reads both schemes itself.
  if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0) return OpenPostgresStore(spec);
  throw StoreError("--db must be sqlite:PATH or postgresql://...");
}
