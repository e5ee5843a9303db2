// Backup on one device and restore on another, end to end over TLS against the real backup server.
#include <filesystem>

#include "cloud/cloud_fixture.h"
#include "cloud_form.h"
#include "server/peers/backup_peer.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
using Json = nlohmann::ordered_json;

class TransferTest : public CloudFixture {
 protected:
  void SetUp() override {
    CloudFixture::SetUp();
    ASSERT_TRUE(peer.ok()) << peer.error();
    UseServer(peer.baseUrl(), peer.tls().caFile);
  }
  std::optional<std::string> ServerCopy(const std::string& code) {
    return peer.server().store().Get(backup::Sha256Hex(backup::UserFieldOfCode(code)), "PondrelData.svk");
  }
  // Another device: the same scene on a data folder of its own.
  void SwitchDevice(const std::string& folder) {
    DataManager::Reset();
    DataManager::Open(folder);
  }
  void TypeCodeAndRestore(const std::string& code) {
    DataTransferPopup::Open();
    app.Step(10);
    Click("DataTransferPopup/window/restore");
    Click("DataTransferPopup/inputWindow/inputField");
    Send("type", code);
    Click("DataTransferPopup/inputWindow/ok");
  }
  BackupPeer peer;
};

TEST_F(TransferTest, BackupOnOneDeviceRestoresOnAnotherAndTheCodeExpires) {
  DataManager::UserGold = 4321;
  DataManager::bg_type = 3;
  ASSERT_TRUE(DataManager::transferCode.Get().empty());

  DataTransferPopup::Open();
  app.Step(10);
  EXPECT_TRUE(dialog->window->gameObject()->activeInHierarchy());
  Click("DataTransferPopup/window/backup");
  EXPECT_TRUE(GameObject::Find("Canvas/DataTransferBlack")) << "the busy overlay shows while the request runs";
  ASSERT_TRUE(WaitForResult());

  // Two requests: a code first, stored before the upload, so the uploaded bytes hold it.
  const std::string code = DataManager::transferCode.Get();
  EXPECT_EQ(code.size(), 13u);
  // The code in the code face, on one line of the taller popup.
  EXPECT_EQ(PopupText(),
            CompositeFormat::Format(LanguageHelper::GetText(TextType::BackupCompleted), "<mono>" + code + "</mono>"));
  EXPECT_EQ(OkCaption(), LanguageHelper::GetText(TextType::BtnCopy));
  EXPECT_GT(popup->window->sizeDelta.y, PopupWindow::DEFAULT_HEIGHT);
  app.Step();
  std::vector<float> codeLines;
  for (const LaidGlyph& g : popup->txt->layout().glyphs)
    if (g.code && (codeLines.empty() || codeLines.back() != g.y)) codeLines.push_back(g.y);
  EXPECT_EQ(codeLines.size(), 1u) << "the code on one line";
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_FALSE(GameObject::Find("Canvas/DataTransferBlack"));
  const std::string deviceA = SaveBytes();
  ASSERT_EQ(ServerCopy(code), deviceA);
  EXPECT_EQ(Json::parse(deviceA)["transferCode"]["value"], code);
  EXPECT_EQ(peer.server().store().CodeCount(), 1);
  Back();  // the back key closes it too, and the code still goes to the clipboard
  EXPECT_EQ(app.device().GetClipboard(), code);
  const auto events = Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], std::make_pair(std::string("ClickDataTransferUpload"), std::string("noCode")));
  EXPECT_EQ(events.back(), std::make_pair(std::string("Upload"), std::string("success")));

  // A second backup reuses the code.
  DataManager::UserGold = 5000;
  cloud->Upload(nullptr);
  ASSERT_TRUE(WaitForResult());
  Back();
  EXPECT_EQ(DataManager::transferCode.Get(), code);
  EXPECT_EQ(peer.server().store().CodeCount(), 1);
  const std::string deviceAFinal = SaveBytes();
  EXPECT_EQ(ServerCopy(code), deviceAFinal);

  // Device B has a game of its own.
  TempDir deviceB;
  SwitchDevice(deviceB.path());
  DataManager::UserGold = 7;
  const std::string deviceBBefore = ReadFile(deviceB.File("PondrelData.svk"));

  TypeCodeAndRestore(code);
  ASSERT_TRUE(WaitForResult());
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::RestoreCompleted));
  EXPECT_EQ(OkCaption(), LanguageHelper::GetText(TextType::BtnQuit));
  // The delete follows; once it is through the restored file holds an empty code and nothing else changed.
  ASSERT_TRUE(RunUntilReal([&] { return !ServerCopy(code); }));
  ASSERT_TRUE(RunUntilReal([&] { return LastEvent().first == "DeleteBackup"; }));
  EXPECT_EQ(LastEvent().second, "success");
  Json expected = Json::parse(deviceAFinal);
  expected["transferCode"]["value"] = "";
  EXPECT_EQ(Json::parse(ReadFile(deviceB.File("PondrelData.svk"))), expected);

  // The replaced game was kept, and this run writes nothing more into the restored file.
  int kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(deviceB.path())) {
    if (e.path().filename().string().rfind("PondrelData.svk.before-restore-", 0) == 0) {
      ++kept;
      EXPECT_EQ(ReadFile(e.path()), deviceBBefore);
    }
  }
  EXPECT_EQ(kept, 1);
  const std::string restored = ReadFile(deviceB.File("PondrelData.svk"));
  DataManager::UserGold = 1;
  DataManager::SavePlayerFishList();
  EXPECT_EQ(ReadFile(deviceB.File("PondrelData.svk")), restored);

  // The quit button ends the app, whatever closes it.
  Back();
  EXPECT_TRUE(Application::quitRequested());

  // The code is used up.
  TypeCodeAndRestore(code);
  ASSERT_TRUE(WaitForResult());
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::DataNotFound));
  EXPECT_EQ(LastEvent(), std::make_pair(std::string("Download"),
                                        std::string("File PondrelData.svk was not found on the server.-3")));
  EXPECT_EQ(ReadFile(deviceB.File("PondrelData.svk")), restored);
  EXPECT_FALSE(app.Logged(BackupPeer::API_KEY)) << "the API key is never logged";
  EXPECT_FALSE(app.Logged(code)) << "nor the code";
}

TEST_F(TransferTest, DeleteAfterRestoreUsesTheDownloadedCodeNeverTheDevicesOwn) {
  // This device has its own backup under its own code.
  cloud->Upload(nullptr);
  ASSERT_TRUE(WaitForResult());
  Back();
  const std::string ownCode = DataManager::transferCode.Get();
  ASSERT_TRUE(ServerCopy(ownCode));

  // A backup whose file holds no transferCode at all.
  const std::string other = "QRSTUVWXYZ234";
  const std::string userKey = backup::Sha256Hex(backup::UserFieldOfCode(other));
  ASSERT_TRUE(peer.server().store().AddCode(backup::Sha256Hex(other), userKey, 1));
  const std::string noCode = R"({"UserGold":{"__type":"int","value":99}})";
  peer.server().store().Put(userKey, "PondrelData.svk", 1, noCode, 1);

  cloud->Download(nullptr, other);
  ASSERT_TRUE(WaitForResult());
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::RestoreCompleted));
  ASSERT_TRUE(RunUntilReal([&] { return LastEvent().first == "DeleteBackup"; }));
  EXPECT_FALSE(ServerCopy(other));
  EXPECT_TRUE(ServerCopy(ownCode)) << "the device's own backup must survive";
  EXPECT_EQ(Json::parse(SaveBytes()), Json::parse(R"({"UserGold":{"__type":"int","value":99},
      "transferCode":{"__type":"string","value":""}})"));
}

TEST_F(TransferTest, TheDialogWalksThroughItsPanels) {
  DataTransferPopup::Open();
  app.Step(12);
  EXPECT_EQ(dialog->backupButtonText->text, LanguageHelper::GetText(TextType::CreateBackup));
  EXPECT_EQ(dialog->cg->alpha, 1.f);
  Click("DataTransferPopup/window/restore");
  EXPECT_FALSE(dialog->window->gameObject()->activeSelf());
  EXPECT_TRUE(dialog->inputWindow->gameObject()->activeSelf());
  EXPECT_EQ(dialog->enterHereText->text, LanguageHelper::GetText(TextType::EnterCodeHere));
  Click("DataTransferPopup/inputWindow/inputField");
  Send("type", " AB CDE ");
  Click("DataTransferPopup/inputWindow/cancel");
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  // What was typed stays for the next time, spaces and all.
  DataTransferPopup::Open();
  app.Step(12);
  Click("DataTransferPopup/window/restore");
  EXPECT_EQ(dialog->inputField->text(), " AB CDE ");
  Click("DataTransferPopup/inputWindow/cancel");
  DataTransferPopup::Open();
  app.Step(12);
  Click("DataTransferPopup/window/cancel");
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(LastEvent(), std::make_pair(std::string("ClickDataTransferCancel"), std::string("")));
  EXPECT_EQ(ClickSounds(), 5);
}
}  // namespace
