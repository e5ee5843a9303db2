#pragma once
// BackupService: what the server answers, request by request, apart from the network (the front reads whole
// requests and hands them here on a worker thread). The endpoints, fields, limits and answers are written up
// in server/PROTOCOL.md.
//
//   GET  /pondrel/uniqueId.php   a new transfer code as the whole body (rate-limited per client)
//   POST /pondrel/SVKCloud.php   putFile / getFile / deleteFile as the game's client sends them
//   GET  /healthz                {"status":"ok"} when the database answers, else 503; no side effect
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "backup_store.h"
#include "http_message.h"
#include "rate_limiter.h"

struct ServiceLimits {
  size_t maxUploadBytes = 1 << 20;
  int codesPerWindow = 20;   // code requests per client per window
  int missesPerWindow = 30;  // downloads of unknown users or files per client per window
  int64_t windowSeconds = 3600;
};

class BackupService {
 public:
  BackupService(ServiceLimits limits, BackupStore& store, std::string apiKey);
  // `client` is the peer as the limits count it (ClientOfAddress). Never throws: a failing database is a 500.
  http::Response Handle(const http::Request& request, const std::string& client);
  void SetApiKey(std::string key);
  // What the log names instead of the path: "code", "cloud", "healthz" or "other".
  static std::string_view PathClass(std::string_view path);
  // The largest request body taken: the upload cap and room for the form around the file.
  size_t maxBodyBytes() const { return limits_.maxUploadBytes + 16 * 1024; }

 private:
  http::Response NewCode(const std::string& client);
  http::Response Cloud(const http::Request& request, const std::string& client);
  http::Response Health(bool head);
  bool CountCode(const std::string& client, int64_t now);
  bool MissesExhausted(const std::string& client, int64_t now);
  void CountMiss(const std::string& client, int64_t now);
  bool KeyMatches(std::string_view key);

  ServiceLimits limits_;
  BackupStore& store_;
  RateLimiter codeLimiter_, missLimiter_;
  std::mutex keyMutex_;
  std::string apiKey_;
};
