#pragma once
// CloudSaveManager: backup and restore of the whole save file under a transfer code. Each step runs as a task
// on the main loop; the network exchange runs on a worker, so no frame waits for it. Results are shown in the
// popup window after the caller's callback (the dialog's Hide) has run, exactly once per backup or restore.
//
// One request at a time is started from the interface: the dialog is hidden while one runs.
#include <functional>
#include <string>

#include "core/static_reset.h"
#include "platform/engine/singleton_component.h"
#include "platform/engine/task.h"

class CloudSaveManager : public SingletonComponent<CloudSaveManager> {
 public:
  // Deployment settings (cloud.base_url, cloud.api_key); app start sets them, Reset() empties them.
  static inline std::string API_URL;
  static inline std::string API_KEY;  // secret: never logged
  static constexpr const char* SAVE_FILE_NAME = "PondrelData.svk";
  static constexpr const char* TRANSFER_CODE_PATH = "/pondrel/uniqueId.php";
  static constexpr const char* CLOUD_SCRIPT_PATH = "/pondrel/SVKCloud.php";
  // Both endpoint URLs from the server's base URL ("https://host[:port]").
  static void Configure(const std::string& baseUrl, const std::string& apiKey);
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Cloud, &Reset};

  void Upload(std::function<void()> callback);
  void Download(std::function<void()> callback, const std::string& code);
  void DeleteBackup();

 protected:
  void Init() override {}

 private:
  Task _GetTransferCode();
  Task _Upload();
  Task _Download();
  Task _DeleteBackup(std::string code);
  void RunCallback();
  // The stored code; on an unreadable file the request ends as a failure (callback, message, `event`).
  bool ReadStoredCode(std::string& code, const char* event);
  static void Show(const std::string& text, std::function<void(int)> end = nullptr);

  std::function<void()> _callback;
  std::string id;
  std::string pass;
  static inline std::string transferCodeUrl_;
};
