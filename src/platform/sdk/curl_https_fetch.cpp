/*
 * Runs HTTPS GET requests with libcurl. CurlHttpsFetch returns a function that posts each request
 * to one shared SdkWorker; there Get makes the transfer, gathering the body through Write, and the
 * result reaches done through MainLoopQueue. A completed transfer fills status and body, whatever
 * the HTTP status; a failed one fills error and leaves a partial body out.
 */
#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/sdk/https_fetch.h"
#include "platform/sdk/main_loop_queue.h"
#include "platform/sdk/sdk_worker.h"

namespace {
SdkWorker& Worker() {
  static SdkWorker worker;
  return worker;
}

struct Sink {
  std::string body;
  size_t limit = 0;
  bool overflow = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // A body of exactly limit bytes passes: with limit 10 and 6 held, 4 more fit and 5 abort.
  if (sink->body.size() + n > sink->limit) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body.append(data, n);
  return n;
}

FetchResult Get(const FetchRequest& request) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  FetchResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "cannot start an HTTPS request";
    return result;
  }
  Sink sink;
  sink.limit = request.maxBodyBytes;
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // A redirect is not followed; its 3xx status is returned as the answer.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  if (!request.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Connecting gets at most 10 s of the total: 30000 ms gives 10000, while 5000 stays 5000.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(request.timeoutMs, 10000L));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Pondrel");
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.body = std::move(sink.body);
  } else {
    // Overflow is tested first, because libcurl itself reports the abort only as a write error.
    result.error = sink.overflow ? "answer too large" : (errorText[0] ? errorText : curl_easy_strerror(code));
  }
  // libcurl does not copy the header list, so it must live until the transfer is over.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}
}  // namespace

HttpsFetch CurlHttpsFetch() {
  return [](const FetchRequest& request, std::function<void(const FetchResult&)> done) {
    Worker().Post([request, done = std::move(done)] {
      FetchResult result = Get(request);
      MainLoopQueue::Post([done, result = std::move(result)] { done(result); });
    });
  };
}

void WaitForCurlFetches() {
  // Answers already handed to MainLoopQueue may still have to run after this returns.
  Worker().WaitIdle();
}
