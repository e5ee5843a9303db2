#pragma once
// The main screen of the tests with the cloud objects added: the transfer dialog, the cloud manager and the
// analytics (written to the data folder), against a peer of the test's own. Network answers take real time,
// so waits step frames until a real-time deadline.
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "cloud/cloud_file_client.h"
#include "cloud/cloud_save_manager.h"
#include "cloud/data_transfer_popup.h"
#include "platform/analytics/local_analytics.h"
#include "platform/ui/text.h"
#include "screens/screen_fixture.h"
#include "services/analytics_manager.h"
#include "state/data_manager.h"

class CloudFixture : public ScreenFixture {
 protected:
  void BuildMore() override {
    GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    cloud = GameObject::Create("CloudSaveManager")->AddComponent<CloudSaveManager>();
    dialog = DataTransferPopup::Create(canvas);
  }
  void SetUp() override {
    ScreenFixture::SetUp();
    AnalyticsManager::instance()->Initialize();
    LocalAnalytics::Get().WaitIdle();
    app.Step();
  }
  void UseServer(const std::string& baseUrl, const std::string& caFile, const std::string& key = "0123456789ab") {
    CloudSaveManager::Configure(baseUrl, key);
    CloudFileClient::caFile = caFile;
  }

  bool RunUntilReal(const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app.Step(2);
    return true;
  }
  // Until the result popup is up.
  bool WaitForResult(double seconds = 20) {
    return RunUntilReal([] { return PopupWindow::isActive(); }, seconds);
  }
  std::string PopupText() const { return popup->txt->text; }
  std::string OkCaption() const { return Element("window/btnOK/Text")->GetComponent<Text>()->text; }

  // Analytics events as (name, message) in order.
  std::vector<std::pair<std::string, std::string>> Events() {
    LocalAnalytics::Get().WaitIdle();
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream f(app.dataDir() + "/" + LocalAnalytics::EVENTS_FILE);
    for (std::string line; std::getline(f, line);) {
      const auto j = nlohmann::json::parse(line);
      if (j.contains("name")) out.emplace_back(j["name"], j.value("value", ""));
    }
    return out;
  }
  std::pair<std::string, std::string> LastEvent() {
    const auto e = Events();
    return e.empty() ? std::pair<std::string, std::string>{} : e.back();
  }
  std::string SaveBytes() const { return ReadFile(app.dataDir() + "/PondrelData.svk"); }

  CloudSaveManager* cloud = nullptr;
  DataTransferPopup* dialog = nullptr;
};
