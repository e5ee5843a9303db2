// The stores below the server: a SQLite store whose files stay bounded under a stream of uploads, and the
// PostgreSQL store's schema made once when instances start together and its limits shared between them.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "backup_store.h"
#include "cloud/cloud_wire.h"
#include "cloud_form.h"
#include "platform/net/http_client.h"
#include "server/peers/backup_peer.h"
#include "server/peers/postgres_peer.h"
#include "support/temp_dir.h"

namespace {
// A missing file counts as 0 bytes, which suits a write-ahead log that may not exist.
uintmax_t FileSize(const std::string& path) {
  std::error_code ec;
  const uintmax_t n = std::filesystem::file_size(path, ec);
  return ec ? 0 : n;
}

// Each of 50 users overwrites one 4096-byte save 300 times, so 61 MB are written while only
// 204,800 bytes stay live. Size limits far below the total written show that space is reused.
TEST(SqliteStore, ItsFilesStayBoundedUnderManyUploads) {
  TempDir dir;
  const std::string db = dir.File("b.db");
  auto store = OpenSqliteStore(db);
  std::vector<std::string> users;
  for (int i = 0; i < 50; ++i) {
    users.push_back(backup::Sha256Hex("user" + std::to_string(i)));
    ASSERT_TRUE(store->AddCode(backup::Sha256Hex("code" + std::to_string(i)), users.back(), 1));
  }
  // What the server does for an upload: is the user known, then the write. 60 MB written in all.
  const std::string save(4096, 's');
  for (int i = 0; i < 15000; ++i) {
    const std::string& user = users[size_t(i) % users.size()];
    ASSERT_TRUE(store->KnownUser(user));
    store->Put(user, "PondrelData.svk", i, save, i);
    if (i % 1000 == 0) {
      ASSERT_TRUE(store->Get(user, "PondrelData.svk"));
    }
  }
  const uintmax_t live = users.size() * save.size();  // 200 kB
  EXPECT_LT(FileSize(db + "-wal"), 4u << 20) << "the log is checkpointed and cut back";
  // Twenty times the live data is 4,096,000 bytes, for the database and its log together.
  EXPECT_LT(FileSize(db) + FileSize(db + "-wal"), 20 * live);
  // One backup per user, because a Put under the same user and file name replaces the earlier one.
  EXPECT_EQ(store->BackupCount(), 50);
}

TEST(SqliteStore, AMissingFolderIsNamed) {
  TempDir dir;
  try {
    OpenBackupStore("sqlite:" + dir.File("no/such/folder/b.db"));
    FAIL() << "opened";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
  }
}

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running without a server. The fixture is built
    // anew for each test, so each has its own PostgreSQL.
    if (!pg.unavailable().empty()) GTEST_SKIP() << pg.unavailable();
  }
  PostgresPeer pg;
};

TEST_F(PostgresStoreTest, EightInstancesStartedTogetherOnAnEmptyDatabaseAllServe) {
  const std::string url = pg.NewDatabase();
  // Both vectors get their full size before the threads start. Each thread writes only its own
  // slot, so no lock is needed, and the joins make the results visible here.
  std::vector<std::unique_ptr<BackupStore>> stores(8);
  std::vector<std::string> errors(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < stores.size(); ++i)
    threads.emplace_back([&, i] {
      try {
        stores[i] = OpenBackupStore(url);
      } catch (const StoreError& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : threads) t.join();
  // Capture starts after the eight have finished, so it holds only what the later start prints.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(OpenBackupStore(url)) << "a later start finds the schema in place";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no NOTICE that a table already exists";
  for (size_t i = 0; i < stores.size(); ++i) {
    ASSERT_TRUE(stores[i]) << errors[i];
    EXPECT_TRUE(
        stores[i]->AddCode(backup::Sha256Hex("c" + std::to_string(i)), backup::Sha256Hex("u" + std::to_string(i)), 1));
  }
  EXPECT_EQ(stores[0]->CodeCount(), 8);
}

// Requests alternate between two servers on one database, 15 to each. Separate counters would
// grant all 30, since neither server would reach 20; the shared count grants 20 and refuses 10.
TEST_F(PostgresStoreTest, LimitsHoldAcrossInstances) {
  const std::string url = pg.NewDatabase();
  BackupPeer a(url), b(url);
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  int granted = 0, limited = 0;
  for (int i = 0; i < 30; ++i) {
    BackupPeer& peer = i % 2 ? a : b;
    HttpRequest get;
    get.url = peer.baseUrl() + "/pondrel/uniqueId.php";
    get.caFile = peer.tls().caFile;
    const HttpResponse r = HttpExchange::Perform(get);
    granted += r.status == 200;
    limited += r.status == 429;
  }
  EXPECT_EQ(granted, 20) << "twenty codes an hour per client, not twenty per instance";
  EXPECT_EQ(limited, 10);
  // The counts live in the database: a window that has passed starts again, and old rows are swept.
  auto store = OpenBackupStore(url);
  // The requests above have used up all 20 for this address, so one more event is refused.
  EXPECT_FALSE(store->CountEvent("codes", "127.0.0.1", 20, std::time(nullptr), 3600));
  // An hour later the count starts again, and this first event brings it to 1.
  EXPECT_TRUE(store->CountEvent("codes", "127.0.0.1", 20, std::time(nullptr) + 3600, 3600));
  EXPECT_EQ(store->EventCount("codes", "127.0.0.1", std::time(nullptr) + 3600, 3600), 1);
  // By now + 7200 the window of that event has passed as well, so its row is removed and the count
  // reads 0.
  store->ForgetEvents(std::time(nullptr) + 7200);
  EXPECT_EQ(store->EventCount("codes", "127.0.0.1", std::time(nullptr) + 3600, 3600), 0);
}

TEST_F(PostgresStoreTest, TheHealthCheckSaysWhenTheDatabaseIsDown) {
  BackupPeer peer(pg.NewDatabase());
  ASSERT_TRUE(peer.ok()) << peer.error();
  HttpRequest health;
  health.url = peer.baseUrl() + "/healthz";
  health.caFile = peer.tls().caFile;
  HttpResponse r = HttpExchange::Perform(health);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"status":"ok"})");
  // Only the database stops. The backup server keeps running and has to answer 503 itself instead
  // of failing the connection.
  ASSERT_TRUE(pg.Stop());
  r = HttpExchange::Perform(health);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, R"({"status":"unavailable"})");
  // The restart uses the same port and data folder, so the URL the backup server was given works
  // again without restarting it.
  ASSERT_TRUE(pg.Start());
  r = HttpExchange::Perform(health);
  EXPECT_EQ(r.status, 200) << "a new connection is made once the database is back";
}
}  // namespace
