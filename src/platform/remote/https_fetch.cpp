/*
 * Runs blocking HTTP exchanges on one shared worker, created at first use, and posts each outcome
 * to the main loop queue. The job copies the request, because the caller's reference may be gone
 * by the time it runs.
 */
#include "platform/remote/https_fetch.h"

#include <algorithm>

#include "platform/net/http_client.h"
#include "platform/threads/main_loop_queue.h"
#include "platform/threads/sdk_worker.h"

namespace {
SdkWorker& Worker() {
  static SdkWorker worker;
  return worker;
}
}  // namespace

HttpsFetch DefaultHttpsFetch() {
  return [](const FetchRequest& request, std::function<void(const FetchResult&)> done) {
    Worker().Post([request, done = std::move(done)] {
      HttpRequest http;
      http.url = request.url;
      http.headers = request.headers;
      http.caFile = request.caFile;
      http.totalTimeoutSeconds = request.timeoutMs / 1000.0;
      // Connecting may use at most 10 seconds of the total: 15000 ms gives 15 and 10, 4000 ms
      // gives 4 for both.
      http.connectTimeoutSeconds = std::min(http.totalTimeoutSeconds, 10.0);
      http.maxResponseBytes = request.maxBodyBytes;
      const HttpResponse response = HttpExchange::Perform(http);
      FetchResult result;
      // A transport failure leaves the status at 0, which tells it from an HTTP error.
      if (response.transportFailed) {
        result.error = response.transportError;
      } else {
        result.status = response.status;
        result.body = response.body;
      }
      MainLoopQueue::Post([done, result = std::move(result)] { done(result); });
    });
  };
}

void WaitForHttpsFetches() {
  Worker().WaitIdle();
}
