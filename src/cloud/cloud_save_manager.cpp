#include "cloud/cloud_save_manager.h"

#include "cloud/cloud_file_client.h"
#include "cloud/cloud_wire.h"
#include "cloud/transfer_messages.h"
#include "core/utf8.h"
#include "platform/device/device.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/net/http_client.h"
#include "platform/ui/text.h"
#include "screens/popup_window.h"
#include "screens/ui_manager.h"
#include "services/analytics_manager.h"
#include "state/data_manager.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
constexpr float kMessageHeight = PopupWindow::DEFAULT_HEIGHT;
// The backup message: its lines and the code, large and on one line, above the button.
constexpr float kCodeMessageHeight = 900;
const char* kInvalidCode = "Error: Invalid code";

// Codes are counted in 16-bit units, as the code's length rule is written.
using utf8::Utf16Length;

// The first `units` 16-bit units of a UTF-8 text, and the rest.
std::pair<std::string, std::string> SplitAtUnits(const std::string& s, size_t units) {
  size_t n = 0, i = 0;
  while (i < s.size() && n < units) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n += len == 4 ? 2 : 1;
    i += len;
  }
  i = std::min(i, s.size());
  return {s.substr(0, i), s.substr(i)};
}

void SetOkCaption(const std::string& caption) {
  PopupWindow* popup = PopupWindow::instance();
  if (!popup || !popup->btnOK) return;
  if (GameObject* label = popup->btnOK->gameObject()->FindChild("Text"))
    if (auto* text = label->GetComponent<Text>()) text->text = caption;
}
}  // namespace

void CloudSaveManager::Configure(const std::string& baseUrl, const std::string& apiKey) {
  std::string base = baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  API_URL = base + CLOUD_SCRIPT_PATH;
  transferCodeUrl_ = base + TRANSFER_CODE_PATH;
  API_KEY = apiKey;
}

void CloudSaveManager::Reset() {
  API_URL.clear();
  API_KEY.clear();
  transferCodeUrl_.clear();
}

void CloudSaveManager::Show(const std::string& text, std::function<void(int)> end) {
  UIManager::ShowMessage(text, 0, PopupWindow::DEFAULT_HEIGHT,
                         end ? std::function<void(CLOSE_TYPE)>([end](CLOSE_TYPE t) { end(int(t)); }) : nullptr);
}

void CloudSaveManager::RunCallback() {
  if (_callback) _callback();
}

bool CloudSaveManager::ReadStoredCode(std::string& code, const char* event) {
  try {
    code = DataManager::transferCode.Get();
    return true;
  } catch (const std::exception& e) {
    // An unreadable save file: its own message comes through the log (the save-error popup); the backup
    // ends here, once, like any other failure.
    const std::string text =
        std::string("Error: the save file cannot be read-") + std::to_string(CloudFileClient::LOCAL_FILE_FAILURE);
    RunCallback();
    Debug::LogException(e);
    TransferMessages::LogCause("the backup", text);
    if (!PopupWindow::isActive()) Show(TransferMessages::ForFailure(CloudFileClient::LOCAL_FILE_FAILURE, false));
    if (event) AnalyticsManager::Log(event, "message", text);
    return false;
  }
}

void CloudSaveManager::Upload(std::function<void()> callback) {
  _callback = std::move(callback);
  std::string stored;
  if (!ReadStoredCode(stored, "Upload")) return;
  if (stored.empty()) {
    StartTask(_GetTransferCode());
    AnalyticsManager::Log("ClickDataTransferUpload", "message", "noCode");
  } else {
    StartTask(_Upload());
    AnalyticsManager::Log("ClickDataTransferUpload", "message", "upload");
  }
}

Task CloudSaveManager::_GetTransferCode() {
  HttpRequest request;
  request.url = transferCodeUrl_;
  request.caFile = CloudFileClient::caFile;
  request.connectTimeoutSeconds = CloudFileClient::limits.connectTimeoutSeconds;
  request.totalTimeoutSeconds = CloudFileClient::limits.totalTimeoutSeconds;
  request.lowSpeedSeconds = CloudFileClient::limits.lowSpeedSeconds;
  request.maxResponseBytes = CloudFileClient::limits.maxResponseBytes;
  auto call = HttpExchange::Start(std::move(request));
  // A plain pointer in the wait: the frame keeps the exchange, and g++ 12 mishandles awaited temporaries that
  // own one.
  HttpExchange* pending = call.get();
  co_await WaitUntil{[pending] { return pending->done(); }};
  const HttpResponse& r = call->response();
  if (r.transportFailed || r.status >= 400) {
    const std::string text = r.transportFailed ? cloud_wire::CleanServerText(r.transportError)
                                               : "Server returned " + std::to_string(r.status) + " error";
    RunCallback();
    TransferMessages::LogCause("the transfer code request", text);
    Show(TransferMessages::ForCodeRequest(r.transportFailed));
    AnalyticsManager::Log("GetTransferCode", "message", text);
    co_return;
  }
  // Anything that is not a plausible code is refused before it could be stored or shown.
  if (!cloud_wire::IsPlausibleTransferCode(r.body)) {
    RunCallback();
    TransferMessages::LogCause("the transfer code request", "the answer is not a code");
    Show(TransferMessages::NoTransferCode());
    AnalyticsManager::Log("GetTransferCode", "message", "Error: Failed to get transfer code");
    co_return;
  }
  // Stored at once, so that the file uploaded next already holds it.
  try {
    DataManager::transferCode = r.body;
  } catch (const std::exception& e) {
    Debug::LogException(e);
    RunCallback();
    Show(TransferMessages::NoTransferCode());
    AnalyticsManager::Log("GetTransferCode", "message", "Error: Failed to get transfer code");
    co_return;
  }
  co_await _Upload();
}

Task CloudSaveManager::_Upload() {
  std::string code;
  if (!ReadStoredCode(code, "Upload")) co_return;
  if (Utf16Length(code) <= 6) {
    RunCallback();
    Show(TransferMessages::InvalidCode());
    AnalyticsManager::Log("Upload", "message", kInvalidCode);
    co_return;
  }
  std::tie(id, pass) = SplitAtUnits(code, 6);
  CloudFileClient client(API_URL, API_KEY);
  co_await client.Upload(SAVE_FILE_NAME, id, pass);
  RunCallback();
  if (client.failed()) {
    const std::string text = client.error + "-" + std::to_string(client.errorCode);
    TransferMessages::LogCause("the upload", text);
    Show(TransferMessages::ForFailure(client.errorCode, false));
    AnalyticsManager::Log("Upload", "message", text);
    co_return;
  }
  // The code goes to the clipboard however the popup is closed (OK, back key). It is shown in the code
  // face, where 0/O and 1/l cannot be confused, on one line (the popup's text shrinks a long one to fit).
  UIManager::ShowMessage(
      CompositeFormat::Format(LanguageHelper::GetText(TextType::BackupCompleted), "<mono>" + code + "</mono>"), 0,
      kCodeMessageHeight, [code](CLOSE_TYPE) { Device::Get().SetClipboard(code); });
  SetOkCaption(LanguageHelper::GetText(TextType::BtnCopy));
  AnalyticsManager::Log("Upload", "message", "success");
}

void CloudSaveManager::Download(std::function<void()> callback, const std::string& code) {
  _callback = std::move(callback);
  if (Utf16Length(code) < 7) {
    RunCallback();
    Show(TransferMessages::InvalidCode());
    AnalyticsManager::Log("Download", "message", kInvalidCode);
    return;
  }
  std::tie(id, pass) = SplitAtUnits(code, 6);
  StartTask(_Download());
}

Task CloudSaveManager::_Download() {
  // The code of this restore, kept for the delete that follows: the restored file may hold no code at all,
  // and this device's own code must never be used to delete anything.
  const std::string downloadedId = id, downloadedPass = pass;
  CloudFileClient client(API_URL, API_KEY);
  co_await client.Download(SAVE_FILE_NAME, id, pass);
  RunCallback();
  if (client.failed()) {
    const std::string text = client.error + "-" + std::to_string(client.errorCode);
    TransferMessages::LogCause("the restore", text);
    Show(TransferMessages::ForFailure(client.errorCode, true));
    AnalyticsManager::Log("Download", "message", text);
    co_return;
  }
  Show(LanguageHelper::GetText(TextType::RestoreCompleted), [](int) { Application::Quit(0); });
  SetOkCaption(LanguageHelper::GetText(TextType::BtnQuit));
  AnalyticsManager::Log("Download", "message", "success");
  StartTask(_DeleteBackup(downloadedId + downloadedPass));
}

void CloudSaveManager::DeleteBackup() {
  try {
    StartTask(_DeleteBackup(DataManager::transferCode.Get()));
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

Task CloudSaveManager::_DeleteBackup(std::string code) {
  if (Utf16Length(code) <= 6) co_return;
  auto [user, password] = SplitAtUnits(code, 6);
  CloudFileClient client(API_URL, API_KEY);
  co_await client.Delete(SAVE_FILE_NAME, user, password);
  if (client.failed()) {
    AnalyticsManager::Log("DeleteBackup", "message", client.error + "-" + std::to_string(client.errorCode));
    co_return;
  }
  try {
    // Only the code member changes: the restored file keeps every other value as it came.
    DataManager::ClearTransferCodeAfterRestore();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
  AnalyticsManager::Log("DeleteBackup", "message", "success");
}
