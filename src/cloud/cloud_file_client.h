#pragma once
// CloudFileClient: the HTML-form client of the cloud script. One instance per request; each request runs as
// a sub-task of the caller's task (the exchange itself on a worker thread) and leaves its outcome here.
//
//   CloudFileClient client(url, key);
//   co_await client.Upload("PondrelData.svk", id, pass);
//   if (client.failed()) ... client.error, client.errorCode
//
// A download that succeeds has replaced the local save file (DataManager::RestoreSaveFile); a body that is
// not a readable save file is refused as not found and the local file stays as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "cloud/cloud_wire.h"
#include "core/static_reset.h"
#include "platform/engine/task.h"
#include "platform/net/http_client.h"

// Transport limits of every cloud request; tests shorten them.
struct CloudLimits {
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 30;
  long lowSpeedSeconds = 15;
  size_t maxResponseBytes = 1 << 20;  // a save file is a few kB
};

class CloudFileClient {
 public:
  // Reset() restores the defaults.
  static inline CloudLimits limits;
  static inline std::string caFile;  // cloud.ca_file; empty: the system's trust store
  static void Reset() {
    limits = CloudLimits{};
    caFile.clear();
  }
  static inline const StaticReset staticReset_{Layer::Cloud, &Reset};

  // Error codes beyond the HTTP statuses.
  static constexpr int64_t TRANSPORT_FAILURE = 1;
  static constexpr int64_t UNEXPECTED_BODY = 2;
  static constexpr int64_t NOT_FOUND = 3;
  static constexpr int64_t LOCAL_FILE_FAILURE = 4;  // the local save file could not be read or written
  static constexpr int64_t NOT_A_SAVE = 5;          // the answer is not a save file this game can run

  CloudFileClient(std::string url, std::string apiKey) : url_(std::move(url)), apiKey_(std::move(apiKey)) {}

  Task Upload(std::string fileName, std::string user, std::string pass);
  Task Download(std::string fileName, std::string user, std::string pass, int64_t timestamp = 0);
  Task Delete(std::string fileName, std::string user, std::string pass);

  bool done = false;
  std::string error;
  int64_t errorCode = 0;
  bool failed() const { return !error.empty() || errorCode > 0; }

  // The request bodies as sent (pure; tests read them).
  static HttpRequest UploadRequest(const std::string& url, const std::string& apiKey, const std::string& fileName,
                                   const std::string& userField, const std::string& timestamp,
                                   const std::string& bytes);
  static HttpRequest FormRequest(const std::string& url, const cloud_wire::Fields& fields);

 private:
  void Begin();
  Task Exchange(HttpRequest request, cloud_wire::Request kind, std::string fileName);
  void Finish(const cloud_wire::Outcome& outcome);

  std::string url_, apiKey_;
  std::shared_ptr<HttpExchange> call_;
  HttpResponse response_;
};
