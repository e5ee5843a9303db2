// The shared store for several server instances behind a load balancer: PostgreSQL through libpq, a small
// pool of connections, each with the statements prepared once.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "backup_store.h"

namespace {
struct Result {
  PGresult* r;
  explicit Result(PGresult* p) : r(p) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

const char* kStatements[][2] = {
    {"add_code", "INSERT INTO codes (code_hash, user_key, created_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"known_user", "SELECT 1 FROM codes WHERE user_key = $1"},
    {"put",
     "INSERT INTO backups (user_key, file_name, file_time, data, updated_at) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT (user_key, file_name) DO UPDATE SET file_time = excluded.file_time, data = excluded.data, "
     "updated_at = excluded.updated_at"},
    {"get", "SELECT data FROM backups WHERE user_key = $1 AND file_name = $2"},
    {"remove", "DELETE FROM backups WHERE user_key = $1 AND file_name = $2"},
    {"expire", "DELETE FROM backups WHERE updated_at < $1"},
    {"count_backups", "SELECT COUNT(*) FROM backups"},
    {"count_codes", "SELECT COUNT(*) FROM codes"},
};

class PostgresStore : public BackupStore {
 public:
  explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {
    PGconn* c = Connect();
    // Several instances may start together: the schema statements are idempotent.
    for (const char* sql :
         {"CREATE TABLE IF NOT EXISTS codes (code_hash TEXT NOT NULL UNIQUE, user_key TEXT NOT NULL UNIQUE, "
          "created_at BIGINT NOT NULL)",
          "CREATE TABLE IF NOT EXISTS backups (user_key TEXT NOT NULL, file_name TEXT NOT NULL, "
          "file_time BIGINT NOT NULL, data BYTEA NOT NULL, updated_at BIGINT NOT NULL, "
          "PRIMARY KEY (user_key, file_name))",
          "CREATE INDEX IF NOT EXISTS backups_updated ON backups (updated_at)"}) {
      Result r(PQexec(c, sql));
      if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw StoreError("postgresql: cannot create the tables: " + why);
      }
    }
    Prepare(c);
    idle_.push_back(c);
    open_ = 1;
  }
  ~PostgresStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }

  bool AddCode(const std::string& codeHash, const std::string& userKey, int64_t now) override {
    const std::string t = std::to_string(now);
    Result r = Run("add_code", {&codeHash, &userKey, &t}, PGRES_COMMAND_OK);
    return std::strcmp(PQcmdTuples(r.r), "1") == 0;
  }
  bool KnownUser(const std::string& userKey) override {
    return PQntuples(Run("known_user", {&userKey}, PGRES_TUPLES_OK).r) > 0;
  }
  void Put(const std::string& userKey, const std::string& fileName, int64_t fileTime, const std::string& data,
           int64_t now) override {
    const std::string ft = std::to_string(fileTime), t = std::to_string(now);
    Run("put", {&userKey, &fileName, &ft, &data, &t}, PGRES_COMMAND_OK, 3);
  }
  std::optional<std::string> Get(const std::string& userKey, const std::string& fileName) override {
    Result r = Run("get", {&userKey, &fileName}, PGRES_TUPLES_OK, -1, /*binaryResult=*/true);
    if (PQntuples(r.r) == 0) return std::nullopt;
    return std::string(PQgetvalue(r.r, 0, 0), size_t(PQgetlength(r.r, 0, 0)));
  }
  void Remove(const std::string& userKey, const std::string& fileName) override {
    Run("remove", {&userKey, &fileName}, PGRES_COMMAND_OK);
  }
  int64_t Expire(int64_t cutoff) override {
    const std::string c = std::to_string(cutoff);
    Result r = Run("expire", {&c}, PGRES_COMMAND_OK);
    return std::atoll(PQcmdTuples(r.r));
  }
  int64_t BackupCount() override { return std::atoll(PQgetvalue(Run("count_backups", {}, PGRES_TUPLES_OK).r, 0, 0)); }
  int64_t CodeCount() override { return std::atoll(PQgetvalue(Run("count_codes", {}, PGRES_TUPLES_OK).r, 0, 0)); }

 private:
  static constexpr int kMaxConnections = 16;

  PGconn* Connect() {
    PGconn* c = PQconnectdb(conninfo_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      // libpq's message names host and user but never the password.
      const std::string why = PQerrorMessage(c);
      PQfinish(c);
      throw StoreError("postgresql: cannot connect: " + why);
    }
    return c;
  }
  static void Prepare(PGconn* c) {
    for (const auto& [name, sql] : kStatements) {
      Result r(PQprepare(c, name, sql, 0, nullptr));
      if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        throw StoreError(std::string("postgresql: cannot prepare ") + name + ": " + PQerrorMessage(c));
    }
  }

  PGconn* Acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
      }
      if (open_ < kMaxConnections) {
        ++open_;
        lock.unlock();
        try {
          PGconn* c = Connect();
          Prepare(c);
          return c;
        } catch (...) {
          lock.lock();
          --open_;
          throw;
        }
      }
      available_.wait(lock);
    }
  }
  void Release(PGconn* c) {
    std::lock_guard lock(mutex_);
    if (PQstatus(c) == CONNECTION_OK) {
      idle_.push_back(c);
    } else {
      PQfinish(c);  // a broken connection is replaced at the next need
      --open_;
    }
    available_.notify_one();
  }

  // Runs a prepared statement; parameter `binaryParam` (index, or -1) is sent as bytes.
  Result Run(const char* name, std::initializer_list<const std::string*> params, ExecStatusType expected,
             int binaryParam = -1, bool binaryResult = false) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const std::string* p : params) {
      values.push_back(p->c_str());
      lengths.push_back(int(p->size()));
      formats.push_back(int(values.size()) - 1 == binaryParam ? 1 : 0);
    }
    PGconn* c = Acquire();
    PGresult* raw = PQexecPrepared(c, name, int(values.size()), values.data(), lengths.data(), formats.data(),
                                   binaryResult ? 1 : 0);
    if (PQresultStatus(raw) != expected) {
      const std::string why = PQerrorMessage(c);
      PQclear(raw);
      Release(c);
      throw StoreError(std::string("postgresql: ") + name + ": " + why);
    }
    Release(c);
    return Result(raw);
  }

  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<PGconn*> idle_;
  int open_ = 0;
};
}  // namespace

std::unique_ptr<BackupStore> OpenPostgresStore(const std::string& conninfo) {
  return std::make_unique<PostgresStore>(conninfo);
}
