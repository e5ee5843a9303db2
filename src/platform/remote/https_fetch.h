#pragma once
// HttpsFetch: one HTTPS GET whose completion runs on the main loop. The remote settings are written against
// this small interface; DefaultHttpsFetch() serves it with the game's HTTPS client (platform/net).
#include <functional>
#include <string>
#include <vector>

struct FetchRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string caFile;                // extra CA bundle to trust (a private server); empty: the system's
  long timeoutMs = 15000;
  size_t maxBodyBytes = 64 * 1024;
};

struct FetchResult {
  long status = 0;  // HTTP status, 0 when no answer came
  std::string body;
  std::string error;  // why there is no answer
};

using HttpsFetch = std::function<void(const FetchRequest&, std::function<void(const FetchResult&)> done)>;

// HttpExchange on a worker thread: HTTPS only, peer and host verified, no redirects, bounded time and size.
HttpsFetch DefaultHttpsFetch();
// Waits for requests in flight (tests, shutdown).
void WaitForHttpsFetches();
