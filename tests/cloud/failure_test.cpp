// Every way a backup or a restore can fail, against peers that answer what a sound server never would.
#include <filesystem>

#include "cloud/cloud_fixture.h"
#include "server/peers/scripted_peer.h"
#include "text/language_helper.h"

namespace {
const std::string kValidSave =
    R"({"UserGold":{"__type":"int","value":77},"transferCode":{"__type":"string","value":"ZZZZZZZZ"}})";

struct Row {
  const char* name;
  enum Action { Backup, Restore } action;
  std::vector<ScriptedPeer::Answer> answers;  // in order; the last repeats
  std::string storedCode;                     // transferCode before the action
  std::string typedCode = "ABCDEFGH";
  std::string message;  // shown; "*" prefix: starts with
  std::string event, eventMessage;
  int requests = -1;  // -1: not checked
  enum Peer { Scripted, Refused, Silent } peer = Scripted;
};

// Texts of the language table are named here and looked up when the test runs.
const std::string kNotFound = "@DataNotFound", kRestored = "@RestoreCompleted";

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"RestoreCodeTooShort",
       Row::Restore,
       {},
       "",
       "ABCDEF",
       "Error: Invalid code",
       "Download",
       "Error: Invalid code",
       0},
      {"StoredCodeTooShort", Row::Backup, {}, "ABCDEF", "", "Error: Invalid code", "Upload", "Error: Invalid code", 0},
      {"CodeRequestRefused",
       Row::Backup,
       {},
       "",
       "",
       "*Failed to connect",
       "GetTransferCode",
       "*Failed to connect",
       -1,
       Row::Refused},
      {"CodeRequestEmpty",
       Row::Backup,
       {{200, ""}},
       "",
       "",
       "Error: Failed to get transfer code.",
       "GetTransferCode",
       "Error: Failed to get transfer code",
       1},
      {"CodeRequestHtml",
       Row::Backup,
       {{200, "<html><body>Welcome</body></html>"}},
       "",
       "",
       "Error: Failed to get transfer code.",
       "GetTransferCode",
       "Error: Failed to get transfer code",
       1},
      {"CodeRequestStatus500",
       Row::Backup,
       {{500, ""}},
       "",
       "",
       "Server returned 500 error",
       "GetTransferCode",
       "Server returned 500 error",
       1},
      {"UploadStatus500NoBody",
       Row::Backup,
       {{500, ""}},
       "ABCDEFGH",
       "",
       "Server returned 500 error with no message-500",
       "Upload",
       "Server returned 500 error with no message-500",
       1},
      {"UploadStatus500WithBody",
       Row::Backup,
       {{500, "<h1>disk\nfull</h1>"}},
       "ABCDEFGH",
       "",
       "disk full-500",
       "Upload",
       "disk full-500",
       1},
      {"UploadAnsweredWithBody",
       Row::Backup,
       {{200, "stored!"}},
       "ABCDEFGH",
       "",
       "Server error: stored!-2",
       "Upload",
       "Server error: stored!-2",
       1},
      {"UploadRefused",
       Row::Backup,
       {},
       "ABCDEFGH",
       "",
       "*Error: Failed to connect",
       "Upload",
       "*Error: Failed to connect",
       -1,
       Row::Refused},
      {"UploadNeverAnswered", Row::Backup, {}, "ABCDEFGH", "", "*Error: ", "Upload", "*Error: ", -1, Row::Silent},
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
       kNotFound,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreTruncated",
       Row::Restore,
       {{200, kValidSave.substr(0, 40)}},
       "",
       "ABCDEFGH",
       kNotFound,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreEmptyJson",
       Row::Restore,
       {{200, "{}"}},
       "",
       "ABCDEFGH",
       kNotFound,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreWrongTypes",
       Row::Restore,
       {{200, R"({"UserGold":{"__type":"int","value":"lots"}})"}},
       "",
       "ABCDEFGH",
       kNotFound,
       "Download",
       "*File PondrelData.svk on the server is not a readable save file",
       1},
      {"RestoreHugeBody",
       Row::Restore,
       {{200, std::string(5 << 20, 'x')}},
       "",
       "ABCDEFGH",
       "*Error: the answer is larger",
       "Download",
       "*Error: the answer is larger",
       1},
      {"RestoreStatus500",
       Row::Restore,
       {{500, ""}},
       "",
       "ABCDEFGH",
       "Server returned 500 error with no message-500",
       "Download",
       "Server returned 500 error with no message-500",
       1},
      {"RestoreRefused",
       Row::Restore,
       {},
       "",
       "ABCDEFGH",
       "*Error: Failed to connect",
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

bool Matches(const std::string& actual, const std::string& expected) {
  if (expected == kNotFound) return actual == LanguageHelper::GetText(TextType::DataNotFound);
  if (expected == kRestored) return actual == LanguageHelper::GetText(TextType::RestoreCompleted);
  if (!expected.empty() && expected[0] == '*') return actual.rfind(expected.substr(1), 0) == 0;
  return actual == expected;
}

class FailureTest : public CloudFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(FailureTest, ShowsTheMessageLogsTheEventAndKeepsTheSave) {
  const Row& row = GetParam();
  CloudFileClient::limits.totalTimeoutSeconds = 2;  // the silent peer
  std::atomic<size_t> next{0};
  ScriptedPeer peer([&] {
    const size_t i = next++;
    return row.answers.empty() ? ScriptedPeer::Answer{} : row.answers[std::min(i, row.answers.size() - 1)];
  });
  ASSERT_TRUE(peer.ok()) << peer.error();
  SilentPeer silent;
  if (row.peer == Row::Scripted) UseServer(peer.baseUrl(), peer.tls().caFile);
  if (row.peer == Row::Refused) UseServer("https://127.0.0.1:" + std::to_string(ClosedPort()), peer.tls().caFile);
  if (row.peer == Row::Silent) UseServer(silent.baseUrl(), peer.tls().caFile);

  DataManager::UserGold = 12;
  if (!row.storedCode.empty()) DataManager::transferCode = row.storedCode;
  const std::string before = SaveBytes();

  int callbacks = 0;
  if (row.action == Row::Backup)
    cloud->Upload([&] { ++callbacks; });
  else
    cloud->Download([&] { ++callbacks; }, row.typedCode);
  ASSERT_TRUE(WaitForResult(10));
  EXPECT_EQ(callbacks, 1);
  EXPECT_PRED2(Matches, PopupText(), row.message);
  if (row.event == "DeleteBackup") {
    ASSERT_TRUE(RunUntilReal([&] { return LastEvent().first == "DeleteBackup"; }, 10));
  }
  // The event of the failing step (the click's own event may come after it).
  std::pair<std::string, std::string> last;
  for (const auto& e : Events())
    if (e.first == row.event) last = e;
  EXPECT_EQ(last.first, row.event);
  EXPECT_PRED2(Matches, last.second, row.eventMessage);
  if (row.requests >= 0) {
    EXPECT_EQ(peer.requests(), row.requests);
  }

  if (row.event == "DeleteBackup") {
    // The restore itself went through; the failed delete leaves the restored code in place.
    EXPECT_EQ(nlohmann::json::parse(SaveBytes()), nlohmann::json::parse(kValidSave));
  } else {
    EXPECT_EQ(SaveBytes(), before) << "a failure leaves the local save untouched";
    EXPECT_EQ(DataManager::transferCode.Get(), row.storedCode);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FailureTest, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// A restore whose local write fails is a failure: the file stays, and nothing is deleted on the server.
TEST_F(CloudFixture, ARestoreThatCannotBeWrittenFailsAndDeletesNothing) {
  ScriptedPeer peer([] { return ScriptedPeer::Answer{200, kValidSave}; });
  ASSERT_TRUE(peer.ok());
  UseServer(peer.baseUrl(), peer.tls().caFile);
  DataManager::UserGold = 5;
  const std::string before = SaveBytes();
  std::filesystem::create_directory(app.dataDir() + "/PondrelData.svk.tmp");  // the atomic write's temporary
  int callbacks = 0;
  cloud->Download([&] { ++callbacks; }, "ABCDEFGH");
  ASSERT_TRUE(WaitForResult(10));
  EXPECT_EQ(callbacks, 1);
  EXPECT_PRED2(Matches, PopupText(), "*Error: the save file could not be written");
  EXPECT_TRUE(PopupText().ends_with("-4")) << PopupText();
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
  DataManager::transferCode = "ABCDEFGH";
  WriteFile(app.dataDir() + "/PondrelData.svk", "{\"UserGold\": {\"__type\": \"int\", \"value\": ");
  cloud->Upload(nullptr);
  ASSERT_TRUE(WaitForResult(10));
  EXPECT_PRED2(Matches, PopupText(), "*Error: the save file cannot be read");
  EXPECT_TRUE(PopupText().ends_with("-4")) << PopupText();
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
