#pragma once
// TransferMessages: what a player reads when a backup or a restore goes wrong, as short texts of the text
// tables in the player's language. The cause as the transport or the server put it ("Could not resolve
// host: ...", a status) belongs to the log and the analytics event, never to the screen.
#include <cstdint>
#include <string>

class TransferMessages {
 public:
  // For a failed cloud request, by CloudFileClient's error code; `restoring` for a download.
  static std::string ForFailure(int64_t errorCode, bool restoring);
  // For a failed request of the transfer-code endpoint.
  static std::string ForCodeRequest(bool transportFailed);
  static std::string NoTransferCode();
  static std::string InvalidCode();
  // Logs the cause behind a message the player got.
  static void LogCause(const std::string& step, const std::string& cause);
};
