// The server against a client that does not play by the rules, on SQLite and on a PostgreSQL of the test's own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <random>
#include <set>

#include "cloud/cloud_wire.h"
#include "cloud_form.h"
#include "server/peers/backup_peer.h"
#include "server/peers/postgres_peer.h"

namespace {
// The test parameter: every test in the suite runs once for each value.
enum class Db { Sqlite, Postgres };

// The peer is built on the first call, and only the PostgreSQL runs call this, so a run limited to
// SQLite never starts a database server.
PostgresPeer& SharedPostgres() {
  static PostgresPeer peer;  // one server for the process, stopped at exit; each test has its own database
  return peer;
}

// Holds one server and one verifying HTTPS client per test. The requests go through HTTP, while
// the counts are read straight from the store, so a test can tell what was answered from what was
// kept.
class HostileClientTest : public ::testing::TestWithParam<Db> {
 protected:
  void SetUp() override {
    std::string db;
    if (GetParam() == Db::Postgres) {
      // The reason for being unavailable doubles as the skip message. Skipping in SetUp also keeps
      // the test body from running.
      if (!SharedPostgres().unavailable().empty()) GTEST_SKIP() << SharedPostgres().unavailable();
      db = SharedPostgres().NewDatabase();
    }
    // The limits are small so that tests can reach them, and the numbers expected below follow
    // from them: 20 codes, 30 misses and 64 KiB. Change them together.
    peer = std::make_unique<BackupPeer>(db, [](BackupServerConfig& c) {
      c.codesPerWindow = 20;
      c.missesPerWindow = 30;
      c.maxUploadBytes = 64 * 1024;
    });
    ASSERT_TRUE(peer->ok()) << peer->error();
    client = std::make_unique<httplib::SSLClient>("127.0.0.1", peer->server().port());
    client->set_ca_cert_path(peer->tls().caFile.c_str());
    client->enable_server_certificate_verification(true);
    // The connection is reused, which spares the loops of thousands of requests a TLS handshake
    // each time.
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
  }

  // Gives an empty string if no answer came. Put and Get can't take that, since substr(6) throws
  // on a code shorter than six characters.
  std::string NewCode() {
    auto r = client->Get("/pondrel/uniqueId.php");
    EXPECT_TRUE(r && r->status == 200);
    return r ? r->body : "";
  }
  // The result is false when no HTTP answer came at all, so test it before reading the status.
  httplib::Result Form(const cloud_wire::Fields& fields) {
    return client->Post("/pondrel/SVKCloud.php", cloud_wire::UrlEncodeForm(fields),
                        "application/x-www-form-urlencoded");
  }
  // Uploads the way the client does, with the code split 6 and 7 to make the user field. Key and
  // name can be replaced one at a time, so a refusal can be pinned on the one that was changed.
  httplib::Result Put(const std::string& code, const std::string& bytes, const std::string& key = BackupPeer::API_KEY,
                      const std::string& name = "PondrelData.svk") {
    const cloud_wire::Fields fields = {{"apiKey", key},
                                       {"putFile", name},
                                       {"timestamp", "1700000000"},
                                       {"user", cloud_wire::UserField(code.substr(0, 6), code.substr(6))}};
    // The boundary is made from the same fields and bytes that are then sent, so change those
    // before this line and not after it.
    const std::string boundary = cloud_wire::MakeBoundary(fields, bytes);
    return client->Post("/pondrel/SVKCloud.php",
                        cloud_wire::MultipartForm(fields, boundary, "data", "data.dat", "multipart/form-data", bytes),
                        ("multipart/form-data; boundary=" + boundary).c_str());
  }
  httplib::Result Get(const std::string& code, const std::string& key = BackupPeer::API_KEY) {
    return Form({{"apiKey", key},
                 {"getFile", "PondrelData.svk"},
                 {"user", cloud_wire::UserField(code.substr(0, 6), code.substr(6))}});
  }
  // Counts the backups of all users in this test's store.
  int64_t Backups() { return peer->server().store().BackupCount(); }

  std::unique_ptr<BackupPeer> peer;
  std::unique_ptr<httplib::SSLClient> client;
};

TEST_P(HostileClientTest, TheGameClientsRoundTrip) {
  const std::string code = NewCode();
  ASSERT_EQ(code.size(), 13u);
  auto put = Put(code, "{\"a\":1}");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(put->body, "");
  auto got = Get(code);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->body, "{\"a\":1}");
  auto del = Form({{"apiKey", BackupPeer::API_KEY},
                   {"deleteFile", "PondrelData.svk"},
                   {"user", cloud_wire::UserField(code.substr(0, 6), code.substr(6))}});
  ASSERT_TRUE(del);
  EXPECT_EQ(del->status, 200);
  EXPECT_EQ(del->body, "");
  // After the delete, a get still answers 200. Only the empty body tells that the file is gone.
  got = Get(code);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "") << "a missing file is an empty answer";
  // Deleting for a user that has nothing stored succeeds with the same empty answer.
  del = Form({{"apiKey", BackupPeer::API_KEY}, {"deleteFile", "PondrelData.svk"}, {"user", "gone"}});
  EXPECT_EQ(del->status, 200);
  EXPECT_EQ(del->body, "");
}

TEST_P(HostileClientTest, WrongKeysStoreNothingAndSayNothing) {
  const std::string code = NewCode();
  ASSERT_EQ(Put(code, "{\"a\":1}")->status, 200);
  // Besides the empty key there are near misses of the real one: a character short, a character
  // long and in capitals. The last key is long enough to run into the size limit for forms.
  for (const std::string& key : std::vector<std::string>{"", "0123456789a", "0123456789abc", "0123456789AB",
                                                         "' OR '1'='1", std::string(10000, 'k')}) {
    auto put = Put(code, "{\"evil\":1}", key);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 403) << key.substr(0, 20);
    auto got = Get(code, key);
    // A form past the server's form size is refused before the key is read.
    EXPECT_TRUE(got->status == 403 || (got->status == 413 && key.size() > 8000)) << got->status;
    EXPECT_NE(got->body, "{\"a\":1}");
  }
  // Leaving the key out gives the same 403 as a wrong key.
  auto noKey = Form({{"getFile", "PondrelData.svk"}, {"user", "u"}});
  EXPECT_EQ(noKey->status, 403);
  // Each refused upload was aimed at this same code and file name, so an accepted one would have
  // replaced the content.
  EXPECT_EQ(Get(code)->body, "{\"a\":1}") << "nothing was replaced";
  EXPECT_EQ(Backups(), 1);
}

TEST_P(HostileClientTest, PathLikeLongAndOddFileNamesAreRefused) {
  const std::string code = NewCode();
  // The key and the code are valid here, so the name alone causes the 400. Even the name of 20000
  // characters gets that status and not 413.
  for (const std::string& name : std::vector<std::string>{
           "../../etc/passwd", "/etc/passwd", "a/b", "..", ".PondrelData.svk", "a\\b", "PondrelData.svk\n",
           std::string(65, 'a'), std::string(20000, 'a'), "x'; DROP TABLE backups; --"}) {
    auto put = Put(code, "{}", BackupPeer::API_KEY, name);
    ASSERT_TRUE(put) << name.substr(0, 30);
    EXPECT_EQ(put->status, 400) << name.substr(0, 30);
  }
  EXPECT_EQ(Backups(), 0);
  // Nothing was written beside the database.
  int files = 0;
  // Adds one for each entry called passwd in the peer's directory. The iterator doesn't go into
  // subdirectories.
  for (const auto& e : std::filesystem::directory_iterator(peer->dir())) files += e.path().filename() == "passwd";
  EXPECT_EQ(files, 0);
}

TEST_P(HostileClientTest, OversizedAndEmptyUploadsAreRefused) {
  const std::string code = NewCode();
  // 65 KiB is 66560 bytes, 1 KiB over the cap of 65536.
  auto big = Put(code, std::string(65 * 1024, 'x'));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  auto huge = Put(code, std::string(2 << 20, 'x'));
  // With 2 MiB the server may close while the client is still writing, so no answer at all is
  // accepted as well as 413.
  EXPECT_TRUE(!huge || huge->status == 413);
  client = std::make_unique<httplib::SSLClient>("127.0.0.1", peer->server().port());  // the server may hang up
  client->set_ca_cert_path(peer->tls().caFile.c_str());
  client->enable_server_certificate_verification(true);
  // An empty file is a bad request, so an empty answer to a get can't stand for a stored empty
  // backup.
  EXPECT_EQ(Put(code, "")->status, 400);
  EXPECT_EQ(Backups(), 0);
  EXPECT_EQ(Put(code, std::string(64 * 1024, 'x'))->status, 200) << "the cap itself is taken";
}

TEST_P(HostileClientTest, MalformedFormsAreRefusedAndTheServerCarriesOn) {
  const std::string code = NewCode();
  // The multipart rows break the framing in turn: no boundary given, a part never closed, a header
  // never ended, nothing but dashes, and two files where one is expected. The others have a bad
  // escape or a type that is not a form.
  const std::vector<std::pair<std::string, std::string>> bodies = {
      {"multipart/form-data", "--x\r\nContent-Disposition: form-data; name=\"apiKey\"\r\n\r\nk\r\n--x--\r\n"},
      {"multipart/form-data; boundary=x", "--x\r\nContent-Disposition: form-data; name=\"apiKey\"\r\n\r\n0123"},
      {"multipart/form-data; boundary=x", "--x\r\nNo-Header-End"},
      {"multipart/form-data; boundary=x", std::string(1000, '-')},
      {"multipart/form-data; boundary=x",
       "--x\r\nContent-Disposition: form-data; name=\"data\"; filename=\"a\"\r\n\r\nA\r\n"
       "--x\r\nContent-Disposition: form-data; name=\"data\"; filename=\"b\"\r\n\r\nB\r\n--x--\r\n"},
      {"application/x-www-form-urlencoded", "apiKey=%zz&getFile=PondrelData.svk"},
      {"application/json", "{\"apiKey\":\"0123456789ab\"}"},
      {"text/plain", ""},
  };
  for (const auto& [type, body] : bodies) {
    auto r = client->Post("/pondrel/SVKCloud.php", body, type.c_str());
    // The server may hang up instead of answering, but if it answers, it must be with an error.
    if (r) {
      EXPECT_GE(r->status, 400) << type << " " << body.substr(0, 40);
    }
    // A new connection for each body, so that one closed by the server doesn't fail the next
    // request.
    client = std::make_unique<httplib::SSLClient>("127.0.0.1", peer->server().port());
    client->set_ca_cert_path(peer->tls().caFile.c_str());
    client->enable_server_certificate_verification(true);
  }
  EXPECT_EQ(Backups(), 0);
  // A valid upload on the same server shows that none of the bodies above stopped it.
  EXPECT_EQ(Put(code, "{}")->status, 200);
}

TEST_P(HostileClientTest, SqlInEveryFieldIsOnlyData) {
  const std::string code = NewCode();
  ASSERT_EQ(Put(code, "{\"keep\":1}")->status, 200);
  const std::string sql = "x'); DROP TABLE backups; DROP TABLE codes; --";
  // The text takes the place of the key, the file name, the user for a get and for a delete, the
  // timestamp and finally a field's name.
  const cloud_wire::Fields tries[] = {
      {{"apiKey", sql}, {"getFile", "PondrelData.svk"}, {"user", "u"}},
      {{"apiKey", BackupPeer::API_KEY}, {"getFile", sql}, {"user", "u"}},
      {{"apiKey", BackupPeer::API_KEY}, {"getFile", "PondrelData.svk"}, {"user", sql}},
      {{"apiKey", BackupPeer::API_KEY}, {"deleteFile", "PondrelData.svk"}, {"user", sql}},
      {{"apiKey", BackupPeer::API_KEY}, {"getFile", "PondrelData.svk"}, {"user", "u"}, {"timestamp", sql}},
      {{"apiKey", BackupPeer::API_KEY}, {sql, "1"}, {"user", "u"}},
  };
  for (const auto& fields : tries) {
    auto r = Form(fields);
    ASSERT_TRUE(r);
    // A 200 is allowed because a get for an unknown user is a normal empty answer. What matters is
    // that the stored content never shows up in it.
    EXPECT_TRUE(r->status == 200 || r->status >= 400);
    EXPECT_EQ(r->body.find("keep"), std::string::npos);
  }
  // A put under a user the server never handed out is refused, SQL or not.
  const cloud_wire::Fields evilPut = {
      {"apiKey", BackupPeer::API_KEY}, {"putFile", "PondrelData.svk"}, {"timestamp", "1"}, {"user", sql}};
  const std::string b = cloud_wire::MakeBoundary(evilPut, "{}");
  auto put = client->Post("/pondrel/SVKCloud.php",
                          cloud_wire::MultipartForm(evilPut, b, "data", "data.dat", "multipart/form-data", "{}"),
                          ("multipart/form-data; boundary=" + b).c_str());
  EXPECT_EQ(put->status, 403);
  // Reading the first backup and counting both tables shows that neither was dropped or changed.
  EXPECT_EQ(Get(code)->body, "{\"keep\":1}");
  EXPECT_EQ(Backups(), 1);
  EXPECT_EQ(peer->server().store().CodeCount(), 1);
}

TEST_P(HostileClientTest, CodeRequestsFromOneAddressAreLimited) {
  std::set<std::string> codes;
  int limited = 0;
  // The first 20 requests use up the limit and the other 980 get 429. The sum holds as long as the
  // loop fits in one window.
  for (int i = 0; i < 1000; ++i) {
    auto r = client->Get("/pondrel/uniqueId.php");
    ASSERT_TRUE(r);
    if (r->status == 200)
      codes.insert(r->body);
    else if (r->status == 429)
      ++limited;
  }
  // A set of 20 also means that the codes handed out were all different.
  EXPECT_EQ(codes.size(), 20u);
  EXPECT_EQ(limited, 980);
  // The store agrees with the answers: a limited request creates no code.
  EXPECT_EQ(peer->server().store().CodeCount(), 20);
}

TEST_P(HostileClientTest, GuessingCodesIsLimitedAndFindsNothing) {
  const std::string code = NewCode();
  ASSERT_EQ(Put(code, "{\"mine\":1}")->status, 200);
  // The seed is fixed, so each run makes the same guesses.
  std::mt19937 rng(7);
  int empty = 0, limited = 0;
  for (int i = 0; i < 10000; ++i) {
    std::string guess;
    // Guesses have the right length and alphabet, so they are turned down as unknown codes and not
    // as malformed ones.
    for (int k = 0; k < 13; ++k) guess += backup::kCodeAlphabet[rng() % backup::kCodeAlphabet.size()];
    auto r = Get(guess);
    ASSERT_TRUE(r);
    // A wrong guess looks like a missing file, 200 with an empty body, and counts as a miss. After
    // 30 of them the remaining 9970 get 429.
    if (r->status == 200) {
      EXPECT_EQ(r->body, "");
      ++empty;
    } else if (r->status == 429) {
      ++limited;
    }
  }
  EXPECT_EQ(empty, 30);
  EXPECT_EQ(limited, 9970);
  EXPECT_EQ(Backups(), 1);
  // Read from the store directly, because this address is over its limit by now and a get would be
  // answered 429. The store finds a user by the SHA-256 of the user field, so the code has to be
  // converted first.
  const auto kept = peer->server().store().Get(backup::Sha256Hex(backup::UserFieldOfCode(code)), "PondrelData.svk");
  EXPECT_EQ(kept, "{\"mine\":1}");
}

// The names become part of each test's name, where only letters, digits and underscores may stand,
// and they let a filter pick one database.
INSTANTIATE_TEST_SUITE_P(Stores, HostileClientTest, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return info.param == Db::Sqlite ? "SQLite" : "PostgreSQL"; });
}  // namespace
