/*
 * Turns the way a backup or restore failed into a text in the player's language, and logs the
 * cause separately so that it does not reach the screen.
 */
#include "cloud/transfer_messages.h"

#include "cloud/cloud_file_client.h"
#include "platform/engine/log.h"
#include "text/language_helper.h"

// Codes without a case of their own, whatever their number, get the general server text.
// LOCAL_FILE_FAILURE depends on the direction: a restore has to write the save, a backup to read
// it.
std::string TransferMessages::ForFailure(int64_t errorCode, bool restoring) {
  switch (errorCode) {
    case CloudFileClient::TRANSPORT_FAILURE: return LanguageHelper::GetText(TextType::TransferNetworkFailed);
    case CloudFileClient::NOT_FOUND: return LanguageHelper::GetText(TextType::DataNotFound);
    case CloudFileClient::NOT_A_SAVE: return LanguageHelper::GetText(TextType::RestoreNotASave);
    case CloudFileClient::LOCAL_FILE_FAILURE:
      return LanguageHelper::GetText(restoring ? TextType::TransferSaveUnwritable : TextType::TransferSaveUnreadable);
    default: return LanguageHelper::GetText(TextType::TransferServerFailed);
  }
}

std::string TransferMessages::ForCodeRequest(bool transportFailed) {
  return LanguageHelper::GetText(transportFailed ? TextType::TransferNetworkFailed : TextType::TransferCodeFailed);
}

std::string TransferMessages::NoTransferCode() {
  return LanguageHelper::GetText(TextType::TransferCodeFailed);
}

std::string TransferMessages::InvalidCode() {
  return LanguageHelper::GetText(TextType::TransferInvalidCode);
}

void TransferMessages::LogCause(const std::string& step, const std::string& cause) {
  Debug::LogWarning("CloudSaveManager: " + step + " failed: " + cause);
}
