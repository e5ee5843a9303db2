// Every way a backup or a restore can fail, against peers that answer what a sound server never would.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "cloud/cloud_fixture.h"
#include "server/peers/scripted_peer.h"
#include "text/language_helper.h"

namespace {
// Its 77 gold and code ZZZZZZZZ differ from the 12 gold and the typed ABCDEFGH the tests start
// from, so a restore that wrongly goes through shows in the local save.
const std::string kValidSave =
    R"({"UserGold":{"__type":"int","value":77},"transferCode":{"__type":"string","value":"ZZZZZZZZ"}})";

// The rows fill this by position, so a new field belongs at the end, and a row that names its peer
// must spell out `requests` before it.
struct Row {
  const char* name;
  enum Action { Backup, Restore } action;
  // Left empty, each request gets a default-made Answer. Rows stopped before any request, and rows
  // aimed at another peer, leave it so.
  std::vector<ScriptedPeer::Answer> answers;  // in order; the last repeats
  // Empty means no code is set, so a backup first has to ask the server for one. After a failure
  // the device must still hold exactly this value.
  std::string storedCode;                     // transferCode before the action
  std::string typedCode = "ABCDEFGH";
  std::string message;  // shown; "*" prefix: starts with
  std::string event, eventMessage;
  int requests = -1;  // -1: not checked
  // Scripted plays `answers`, Refused is a port where nobody listens, and Silent leaves the client
  // waiting until its own time limit ends the exchange.
  enum Peer { Scripted, Refused, Silent } peer = Scripted;
};

// A save of `n` fish, otherwise whole.
std::string SaveWithFish(int n) {
  std::string list;
  // The comma goes before every fish but the first, so the list stays valid JSON for any count,
  // zero included, and only the number of fish can make the save unacceptable.
  for (int i = 0; i < n; ++i)
    list += std::string(i ? "," : "") + R"({"fish_type_id":1,"born_date":{"ticks":638000000000000000},"body_scale":1})";
  return R"({"UserGold":{"__type":"int","value":10},"player_fish_list":{"__type":"List<FishData>","value":[)" + list +
         "]}}";
}

// Texts of the language table are named here ("@" and the id) and looked up when the test runs: the player
// reads short texts of the table, while the event keeps the cause.
const std::string kNotFound = "@DataNotFound", kRestored = "@RestoreCompleted", kNotASave = "@RestoreNotASave";
// Matches() walks this table. A new "@" name used in a row needs its entry here, or it is compared
// as plain text.
const std::pair<const char*, TextType> kTableTexts[] = {
    {"@DataNotFound", TextType::DataNotFound},
    {"@RestoreCompleted", TextType::RestoreCompleted},
    {"@RestoreNotASave", TextType::RestoreNotASave},
    {"@TransferInvalidCode", TextType::TransferInvalidCode},
    {"@TransferNetworkFailed", TextType::TransferNetworkFailed},
    {"@TransferServerFailed", TextType::TransferServerFailed},
    {"@TransferCodeFailed", TextType::TransferCodeFailed},
    {"@TransferSaveUnreadable", TextType::TransferSaveUnreadable},
    {"@TransferSaveUnwritable", TextType::TransferSaveUnwritable},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its output.
// Without it, a failing row would be shown as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The stored code decides where a backup fails: empty, it stops at GetTransferCode; with eight
// characters it goes straight to Upload; with six it is rejected before any request. Server texts
// are expected cleaned up, with the status appended: "<h1>disk\nfull</h1>" sent with status 500
// becomes "disk full-500". In the last row the first answer serves the download and the second the
// delete, so the restore succeeds and only the delete fails.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"RestoreCodeTooShort",
       Row::Restore,
       {},
       "",
       "ABCDEF",
       "@TransferInvalidCode",
       "Download",
       "Error: Invalid code",
       0},
      {"StoredCodeTooShort", Row::Backup, {}, "ABCDEF", "", "@TransferInvalidCode", "Upload", "Error: Invalid code", 0},
      {"CodeRequestRefused",
       Row::Backup,
       {},
       "",
       "",
       "@TransferNetworkFailed",
       "GetTransferCode",
       "*Failed to connect",
       -1,
       Row::Refused},
      {"CodeRequestEmpty",
       Row::Backup,
       {{200, ""}},
       "",
       "",
       "@TransferCodeFailed",
       "GetTransferCode",
       "Error: Failed to get transfer code",
       1},
      {"CodeRequestHtml",
       Row::Backup,
       {{200, "<html><body>Welcome</body></html>"}},
       "",
       "",
       "@TransferCodeFailed",
       "GetTransferCode",
       "Error: Failed to get transfer code",
       1},
      {"CodeRequestStatus500",
       Row::Backup,
       {{500, ""}},
       "",
       "",
       "@TransferCodeFailed",
       "GetTransferCode",
       "Server returned 500 error",
       1},
      {"UploadStatus500NoBody",
       Row::Backup,
       {{500, ""}},
       "ABCDEFGH",
       "",
       "@TransferServerFailed",
       "Upload",
       "Server returned 500 error with no message-500",
       1},
      {"UploadStatus500WithBody",
       Row::Backup,
       {{500, "<h1>disk\nfull</h1>"}},
       "ABCDEFGH",
       "",
       "@TransferServerFailed",
       "Upload",
       "disk full-500",
       1},
      {"UploadAnsweredWithBody",
       Row::Backup,
       {{200, "stored!"}},
       "ABCDEFGH",
       "",
       "@TransferServerFailed",
       "Upload",
       "Server error: stored!-2",
       1},
      {"UploadRefused",
       Row::Backup,
       {},
       "ABCDEFGH",
       "",
       "@TransferNetworkFailed",
       "Upload",
       "*Error: Failed to connect",
       -1,
       Row::Refused},
      {"UploadNeverAnswered",
       Row::Backup,
       {},
       "ABCDEFGH",
       "",
       "@TransferNetworkFailed",
       "Upload",
       "*Error: ",
       -1,
       Row::Silent},
      {"RestoreNoSuchBackup",
       Row::Restore,
       {{200, ""}},
       "",
       "ABCDEFGH",
       kNotFound,
       "Download",
       "File PondrelData.svk was not found on the server.-3",
       1},
      {"RestoreCodeOfSevenIsTaken",
       Row::Restore,
       {{200, ""}},
       "",
       "ABCDEFG",
       kNotFound,
       "Download",
       "File PondrelData.svk was not found on the server.-3",
       1},
      {"RestoreHtmlPage",
       Row::Restore,
       {{200, "<html><body>Sign in</body></html>"}},
       "",
       "ABCDEFGH",
       kNotASave,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreTruncated",
       Row::Restore,
       {{200, kValidSave.substr(0, 40)}},
       "",
       "ABCDEFGH",
       kNotASave,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreEmptyJson",
       Row::Restore,
       {{200, "{}"}},
       "",
       "ABCDEFGH",
       kNotASave,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreWrongTypes",
       Row::Restore,
       {{200, R"({"UserGold":{"__type":"int","value":"lots"}})"}},
       "",
       "ABCDEFGH",
       kNotASave,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreGoldAsText",
       Row::Restore,
       {{200, R"({"UserGold":{"__type":"string","value":"lots"}})"}},
       "",
       "ABCDEFGH",
       kNotASave,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreMoreFishThanATankKeeps",
       Row::Restore,
       {{200, SaveWithFish(7)}},
       "",
       "ABCDEFGH",
       kNotASave,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreRedirectCarryingASave",
       Row::Restore,
       {{302, kValidSave}},
       "",
       "ABCDEFGH",
       "@TransferServerFailed",
       "Download",
       "Server returned 302 instead of the file-302",
       1},
      {"RestoreHugeBody",
       Row::Restore,
       {{200, std::string(5 << 20, 'x')}},
       "",
       "ABCDEFGH",
       "@TransferNetworkFailed",
       "Download",
       "*Error: the answer is larger",
       1},
      {"RestoreStatus500",
       Row::Restore,
       {{500, ""}},
       "",
       "ABCDEFGH",
       "@TransferServerFailed",
       "Download",
       "Server returned 500 error with no message-500",
       1},
      {"RestoreRefused",
       Row::Restore,
       {},
       "",
       "ABCDEFGH",
       "@TransferNetworkFailed",
       "Download",
       "*Error: Failed to connect",
       -1,
       Row::Refused},
      {"DeleteAfterRestoreFails",
       Row::Restore,
       {{200, kValidSave}, {500, ""}},
       "",
       "ABCDEFGH",
       kRestored,
       "DeleteBackup",
       "Server returned 500 error with no message-500",
       2},
  };
  return rows;
}

// Tries three readings of `expected` in turn: a name from the table, a "*" prefix, then the exact
// text. A misspelt "@" name falls through to the exact comparison and so fails the row instead of
// passing unnoticed.
bool Matches(const std::string& actual, const std::string& expected) {
  for (const auto& [name, id] : kTableTexts)
    if (expected == name) return actual == LanguageHelper::GetText(id);
  // A search backwards from position 0 can only match at the start, so this tests a prefix:
  // "*Failed to connect" accepts any text that begins with "Failed to connect", whatever detail
  // follows.
  if (!expected.empty() && expected[0] == '*') return actual.rfind(expected.substr(1), 0) == 0;
  return actual == expected;
}

class FailureTest : public CloudFixture, public ::testing::WithParamInterface<Row> {};

// Runs one row: points the client at the row's peer, records the save, starts the action, then
// checks popup, event, request count and local save in that order.
TEST_P(FailureTest, ShowsTheMessageLogsTheEventAndKeepsTheSave) {
  const Row& row = GetParam();
  // Must stay well below the ten seconds given to WaitForResult, or the silent row would run out
  // of waiting time before the client gives up.
  CloudFileClient::limits.totalTimeoutSeconds = 2;  // the silent peer
  // Atomic because the peer may ask for answers from a thread of its own. Declared before the
  // peer, which holds a reference to it, so it is destroyed after it.
  std::atomic<size_t> next{0};
  ScriptedPeer peer([&] {
    const size_t i = next++;
    // The index is held at the last answer: with two answers, requests 0, 1 and 2 get answers 0, 1
    // and 1. The empty case is taken first because size() - 1 would wrap around there.
    return row.answers.empty() ? ScriptedPeer::Answer{} : row.answers[std::min(i, row.answers.size() - 1)];
  });
  // The scripted peer is started for every row, as the refused and silent rows also use its CA
  // file.
  ASSERT_TRUE(peer.ok()) << peer.error();
  SilentPeer silent;
  if (row.peer == Row::Scripted) UseServer(peer.baseUrl(), peer.tls().caFile);
  if (row.peer == Row::Refused) UseServer("https://127.0.0.1:" + std::to_string(ClosedPort()), peer.tls().caFile);
  if (row.peer == Row::Silent) UseServer(silent.baseUrl(), peer.tls().caFile);

  DataManager::UserGold = 12;
  if (!row.storedCode.empty()) DataManager::transferCode = row.storedCode;
  // Taken after the gold and the code are set, so a later difference can only come from the
  // action.
  const std::string before = SaveBytes();

  int callbacks = 0;
  if (row.action == Row::Backup)
    cloud->Upload([&] { ++callbacks; });
  else
    cloud->Download([&] { ++callbacks; }, row.typedCode);
  ASSERT_TRUE(WaitForResult(10));
  // A failure has to call back too, and just once.
  EXPECT_EQ(callbacks, 1);
  EXPECT_PRED2(Matches, PopupText(), row.message);
  // The delete starts after the restore has already shown its result, so its event may still be on
  // the way.
  if (row.event == "DeleteBackup") {
    ASSERT_TRUE(RunUntilReal([&] { return LastEvent().first == "DeleteBackup"; }, 10));
  }
  // The event of the failing step (the click's own event may come after it).
  std::pair<std::string, std::string> last;
  // Keeps the latest event of that name. If there was none, `last` stays empty and the name check
  // below fails.
  for (const auto& e : Events())
    if (e.first == row.event) last = e;
  EXPECT_EQ(last.first, row.event);
  EXPECT_PRED2(Matches, last.second, row.eventMessage);
  // Zero proves that a short code is rejected without touching the network. The refused and silent
  // rows carry -1, as their traffic does not go to this peer.
  if (row.requests >= 0) {
    EXPECT_EQ(peer.requests(), row.requests);
  }

  // Compared as parsed JSON here, so spacing and key order do not count; a failed action is held
  // to the exact bytes.
  if (row.event == "DeleteBackup") {
    // The restore itself went through; the failed delete leaves the restored code in place.
    EXPECT_EQ(nlohmann::json::parse(SaveBytes()), nlohmann::json::parse(kValidSave));
  } else {
    EXPECT_EQ(SaveBytes(), before) << "a failure leaves the local save untouched";
    // A failed code request must not leave a half-made code behind, and a failed upload must not
    // drop the one the device had.
    EXPECT_EQ(DataManager::transferCode.Get(), row.storedCode);
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, FailureTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// A restore whose local write fails is a failure: the file stays, and nothing is deleted on the server.
TEST_F(CloudFixture, ARestoreThatCannotBeWrittenFailsAndDeletesNothing) {
  // Each request gets a whole save, so the local write is the one step left to fail.
  ScriptedPeer peer([] { return ScriptedPeer::Answer{200, kValidSave}; });
  ASSERT_TRUE(peer.ok());
  UseServer(peer.baseUrl(), peer.tls().caFile);
  DataManager::UserGold = 5;
  const std::string before = SaveBytes();
  // A file size limit of one byte: every write into a file fails (EFBIG) while the network goes on.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  // Just the soft limit is lowered. An unprivileged process can raise it again up to the hard
  // limit, but could not undo a lowered hard limit.
  tiny.rlim_cur = 1;
  int callbacks = 0;
  // The limit holds for the whole process, so it covers only the download and the wait for its
  // result.
  setrlimit(RLIMIT_FSIZE, &tiny);
  cloud->Download([&] { ++callbacks; }, "ABCDEFGH");
  // Kept in a variable because a failing ASSERT_TRUE returns at once, which would leave the tiny
  // limit in force for later tests.
  const bool finished = WaitForResult(10);
  setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_TRUE(finished);
  EXPECT_EQ(callbacks, 1);
  EXPECT_PRED2(Matches, PopupText(), "@TransferSaveUnwritable");
  EXPECT_TRUE(app.Logged("Error: the save file could not be written")) << "the cause goes to the log";
  // Gives a wrongly started delete time to reach the peer before the requests are counted.
  app.RunSeconds(1);
  EXPECT_EQ(peer.requests(), 1) << "no delete follows a failed restore";
  EXPECT_EQ(SaveBytes(), before);
  EXPECT_FALSE(DataManager::saveFileRestored());
}

// A save that cannot be read is never sent; the failure says so and nothing is deleted.
TEST_F(CloudFixture, AnUnreadableLocalSaveIsNeverUploaded) {
  ScriptedPeer peer([] { return ScriptedPeer::Answer{}; });
  ASSERT_TRUE(peer.ok());
  UseServer(peer.baseUrl(), peer.tls().caFile);
  // With a code already stored, the backup needs no code request, so the zero requests expected
  // below speak for the upload itself.
  DataManager::transferCode = "ABCDEFGH";
  // The JSON breaks off before the value. It is written straight to the file, past DataManager.
  WriteFile(app.dataDir() + "/PondrelData.svk", "{\"UserGold\": {\"__type\": \"int\", \"value\": ");
  cloud->Upload(nullptr);
  ASSERT_TRUE(WaitForResult(10));
  EXPECT_PRED2(Matches, PopupText(), "@TransferSaveUnreadable");
  EXPECT_TRUE(app.Logged("Error: the save file cannot be read")) << "the cause goes to the log";
  EXPECT_EQ(peer.requests(), 0);
  // A file that reads but whose bytes are gone by the upload is refused the same way.
  Back();
  DataManager::Reset();
  DataManager::Open(app.dataDir());
  DataManager::transferCode = "ABCDEFGH";
  cloud->Upload(nullptr);
  ASSERT_TRUE(WaitForResult(10));
  EXPECT_EQ(peer.requests(), 1);
}
}  // namespace
