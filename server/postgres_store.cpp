// The shared store for several server instances behind a load balancer: PostgreSQL through libpq, a small
// pool of connections, each with the statements prepared once.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "backup_store.h"

namespace {
// Clears its PGresult when the scope ends, by return or by throw. Copying is deleted because two
// owners would clear the same result twice.
struct Result {
  PGresult* r;
  explicit Result(PGresult* p) : r(p) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
};

// Pairs of name and SQL. Run refers to a statement by its name, and the order in which a method
// passes its parameters must follow $1, $2 and so on.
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
    {"ping", "SELECT 1"},
    // One statement per event: a new window starts at 1, a full one stays full (at limit + 1).
    {"count_event",
     "INSERT INTO rate_limits (bucket, client, window_start, hits) VALUES ($1, $2, $3::bigint, 1) "
     "ON CONFLICT (bucket, client) DO UPDATE SET "
     "hits = CASE WHEN rate_limits.window_start <= $3::bigint - $5::bigint THEN 1 "
     "ELSE LEAST(rate_limits.hits + 1, $4::integer + 1) END, "
     "window_start = CASE WHEN rate_limits.window_start <= $3::bigint - $5::bigint THEN $3::bigint "
     "ELSE rate_limits.window_start END "
     "RETURNING hits"},
    {"event_count",
     "SELECT hits FROM rate_limits WHERE bucket = $1 AND client = $2 AND window_start > $3::bigint - $4::bigint"},
    {"forget_events", "DELETE FROM rate_limits WHERE window_start < $1"},
};

// The schema, created or brought up to date by the first instance that starts; the others wait on the lock.
const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS codes (code_hash TEXT NOT NULL UNIQUE, user_key TEXT NOT NULL UNIQUE, "
    "created_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS backups (user_key TEXT NOT NULL, file_name TEXT NOT NULL, "
    "file_time BIGINT NOT NULL, data BYTEA NOT NULL, updated_at BIGINT NOT NULL, "
    "PRIMARY KEY (user_key, file_name))",
    "CREATE INDEX IF NOT EXISTS backups_updated ON backups (updated_at)",
    "CREATE TABLE IF NOT EXISTS rate_limits (bucket TEXT NOT NULL, client TEXT NOT NULL, "
    "window_start BIGINT NOT NULL, hits INTEGER NOT NULL, PRIMARY KEY (bucket, client))",
};
// The lock belongs to the session that takes it, so the unlock must come from the same connection
// with the same number. Both are SELECTs, hence the different status expected from them.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7152301)";  // any constant of this program's own
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7152301)";

// libpq's messages end in a line break and may hold several lines (DETAIL, HINT): one line for the log.
std::string OneLine(const char* message) {
  std::string out;
  for (const char* p = message; p && *p; ++p) {
    if (*p == '\n' || *p == '\r') {
      // For "a\r\nb\n" the \r adds "; ", the \n after it adds nothing because a space already ends
      // the text, and the final "; " is trimmed: "a; b".
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else {
      out += *p;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  return out;
}

void DiscardNotice(void*, const char*) {}

// Each call borrows a connection for one statement, so calls from several threads run in parallel.
// mutex_ guards idle_ and open_; open_ counts the connections in use or being opened as well as
// the idle ones.
class PostgresStore : public BackupStore {
 public:
  // Connecting here makes an unreachable server fail the construction. The tables must exist
  // before Prepare, since the server looks them up while preparing. On an error c is closed by
  // hand: the destructor does not run for a constructor that throws.
  explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {
    PGconn* c = Connect();
    try {
      Exec(c, kSchemaLock, PGRES_TUPLES_OK);
      for (const char* sql : kSchema) Exec(c, sql, PGRES_COMMAND_OK);
      Exec(c, kSchemaUnlock, PGRES_TUPLES_OK);
      Prepare(c);
    } catch (...) {
      PQfinish(c);  // the lock goes with the session
      throw;
    }
    idle_.push_back(c);
    open_ = 1;
  }
  ~PostgresStore() override {
    // Closes only the idle connections, so every call must have returned its own before the store
    // is destroyed.
    for (PGconn* c : idle_) PQfinish(c);
  }

  bool AddCode(const std::string& codeHash, const std::string& userKey, int64_t now) override {
    const std::string t = std::to_string(now);
    Result r = Run("add_code", {&codeHash, &userKey, &t}, PGRES_COMMAND_OK);
    // A conflict on either unique column, code_hash or user_key, inserts nothing and raises no
    // error: the count is then "0" and the result false.
    return std::strcmp(PQcmdTuples(r.r), "1") == 0;
  }
  bool KnownUser(const std::string& userKey) override {
    return PQntuples(Run("known_user", {&userKey}, PGRES_TUPLES_OK).r) > 0;
  }
  void Put(const std::string& userKey, const std::string& fileName, int64_t fileTime, const std::string& data,
           int64_t now) override {
    const std::string ft = std::to_string(fileTime), t = std::to_string(now);
    // The index counts from 0, so 3 is data, the statement's $4. Sent as bytes with a length it
    // may hold zeros, which would end a text parameter early.
    Run("put", {&userKey, &fileName, &ft, &data, &t}, PGRES_COMMAND_OK, 3);
  }
  std::optional<std::string> Get(const std::string& userKey, const std::string& fileName) override {
    // A binary result holds the raw bytes of the column, where a text one would be escaped. An
    // empty backup gives an empty string, a missing one nullopt.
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
  void Ping() override { Run("ping", {}, PGRES_TUPLES_OK); }

  bool KeepsLimits() const override { return true; }
  int PreferredWorkers() const override { return kMaxConnections; }  // commits wait on the disk in parallel
  // Reading and updating in one statement keeps instances that count the same client at once from
  // losing events. With limit 5, the calls in a window get hits 1 to 5 and pass; the sixth gets 6
  // and is refused, and later ones stay at 6. With window 60 and a start of 100, a call at 159 is
  // still in the old window (100 <= 99 is false); one at 160 starts a new window.
  bool CountEvent(const std::string& bucket, const std::string& client, int limit, int64_t now,
                  int64_t window) override {
    const std::string t = std::to_string(now), l = std::to_string(limit), w = std::to_string(window);
    Result r = Run("count_event", {&bucket, &client, &t, &l, &w}, PGRES_TUPLES_OK);
    return PQntuples(r.r) == 1 && std::atoi(PQgetvalue(r.r, 0, 0)) <= limit;
  }
  // Reads without counting. The query skips a window that has run out, by the opposite of the
  // restart test in count_event, so such a client gives 0 like one never seen.
  int EventCount(const std::string& bucket, const std::string& client, int64_t now, int64_t window) override {
    const std::string t = std::to_string(now), w = std::to_string(window);
    Result r = Run("event_count", {&bucket, &client, &t, &w}, PGRES_TUPLES_OK);
    return PQntuples(r.r) == 0 ? 0 : std::atoi(PQgetvalue(r.r, 0, 0));
  }
  void ForgetEvents(int64_t cutoff) override {
    const std::string c = std::to_string(cutoff);
    Run("forget_events", {&c}, PGRES_COMMAND_OK);
  }

 private:
  static constexpr int kMaxConnections = 16;

  PGconn* Connect() {
    // Defaults first: what the URL itself says overrides them.
    const char* keys[] = {"connect_timeout", "options", "dbname", nullptr};
    const char* values[] = {"5", "-c client_min_messages=warning", conninfo_.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
    if (PQstatus(c) != CONNECTION_OK) {
      // libpq's message names host and user but never the password.
      const std::string why = OneLine(PQerrorMessage(c));
      PQfinish(c);
      throw StoreError("postgresql: cannot connect: " + why);
    }
    PQsetNoticeProcessor(c, DiscardNotice, nullptr);
    return c;
  }
  static void Exec(PGconn* c, const char* sql, ExecStatusType expected) {
    Result r(PQexec(c, sql));
    if (PQresultStatus(r.r) != expected)
      throw StoreError(std::string("postgresql: cannot create the tables: ") + OneLine(PQerrorMessage(c)));
  }
  static void Prepare(PGconn* c) {
    // Prepared statements exist per session, so each new connection passes through here before Run
    // uses it. The server infers the parameter types from the SQL and its casts.
    for (const auto& [name, sql] : kStatements) {
      Result r(PQprepare(c, name, sql, 0, nullptr));
      if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        throw StoreError(std::string("postgresql: cannot prepare ") + name + ": " + OneLine(PQerrorMessage(c)));
    }
  }

  // Prefers an idle connection, then opens a new one below the limit, then waits. After a wake-up
  // it looks again, as another thread may have been faster.
  PGconn* Acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
      }
      if (open_ < kMaxConnections) {
        // The place is reserved before the lock is let go, so threads opening at the same time
        // cannot pass the limit together, and a slow connect does not block the others. A failure
        // gives the place back.
        ++open_;
        lock.unlock();
        try {
          PGconn* c = Connect();
          try {
            Prepare(c);
          } catch (...) {
            PQfinish(c);
            throw;
          }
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
    // One waiter can go on in both cases: it finds either an idle connection or room to open one.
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
      // The message belongs to the connection, so it is copied before Release, after which another
      // thread may be using that connection.
      const std::string why = OneLine(PQerrorMessage(c));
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
