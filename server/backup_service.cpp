/*
 * Answers one whole HTTP request at a time: Handle picks the endpoint by exact path, then by
 * method, and turns an exception into a logged 500. A cloud request passes through form parsing,
 * the API key check, field validation and then one store operation, in that order. Clients are
 * counted per window, in the store when it keeps limits and otherwise in the two in-memory
 * limiters. The API key can be replaced while requests run, so its mutex guards both uses.
 */
#include "backup_service.h"

#include <chrono>

#include "cloud_form.h"
#include "server_log.h"

namespace {
constexpr std::string_view kCodePath = "/pondrel/uniqueId.php", kCloudPath = "/pondrel/SVKCloud.php",
                           kHealthPath = "/healthz";

// Wall-clock seconds, because these times are stored with codes and backups and must still compare
// after a restart, which a steady clock would not allow.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

http::Response NotAllowed(std::string allow) {
  http::Response r = http::Text(405, "Method not allowed");
  r.headers.emplace_back("Allow", std::move(allow));
  return r;
}

http::Response TooMany(int64_t windowSeconds) {
  http::Response r = http::Text(429, "Too many requests");
  // Sends the whole window length, not what is left of it, so a client that waits this long has
  // outlasted the current window.
  r.headers.emplace_back("Retry-After", std::to_string(windowSeconds));
  return r;
}
}  // namespace

BackupService::BackupService(ServiceLimits limits, BackupStore& store, std::string apiKey)
    : limits_(limits),
      store_(store),
      codeLimiter_(limits.codesPerWindow, limits.windowSeconds),
      missLimiter_(limits.missesPerWindow, limits.windowSeconds),
      apiKey_(std::move(apiKey)) {}

void BackupService::SetApiKey(std::string key) {
  std::lock_guard lock(keyMutex_);
  apiKey_ = std::move(key);
}

// The lock is held through the comparison: KeysEqual gets a view into apiKey_, which would dangle
// if SetApiKey replaced the string meanwhile.
bool BackupService::KeyMatches(std::string_view key) {
  std::lock_guard lock(keyMutex_);
  return backup::KeysEqual(key, apiKey_);
}

std::string_view BackupService::PathClass(std::string_view path) {
  return path == kCodePath ? "code" : path == kCloudPath ? "cloud" : path == kHealthPath ? "healthz" : "other";
}

http::Response BackupService::Handle(const http::Request& request, const std::string& client) {
  http::Response r;
  try {
    if (request.path == kCodePath)
      r = request.method == "GET" ? NewCode(client) : NotAllowed("GET");
    else if (request.path == kCloudPath)
      r = request.method == "POST" ? Cloud(request, client) : NotAllowed("POST");
    else if (request.path == kHealthPath)
      r = request.method == "GET" || request.method == "HEAD" ? Health(request.method == "HEAD")
                                                              : NotAllowed("GET, HEAD");
    else
      r = http::Text(404, "Not found");
  } catch (const std::exception& e) {
    server_log::Write(server_log::Level::Error, "request failed",
                      {{"path", PathClass(request.path)}, {"error", e.what()}});
    r = http::Text(500, "Server error");
  }
  // Set after the try block so that a HEAD request answered with 404, 405 or 500 is marked too.
  r.headOnly = request.method == "HEAD";
  return r;
}

bool BackupService::CountCode(const std::string& client, int64_t now) {
  if (store_.KeepsLimits())
    return store_.CountEvent("codes", client, limits_.codesPerWindow, now, limits_.windowSeconds);
  return codeLimiter_.Allow(client, now);
}

// Only asks, without counting, so downloads that succeed cost nothing; Cloud calls CountMiss once
// a file proves absent. With a limit of 30, a client with 30 misses in the window is refused its
// next download even if that file exists.
bool BackupService::MissesExhausted(const std::string& client, int64_t now) {
  if (store_.KeepsLimits())
    return store_.EventCount("misses", client, now, limits_.windowSeconds) >= limits_.missesPerWindow;
  return missLimiter_.Exhausted(client, now);
}

void BackupService::CountMiss(const std::string& client, int64_t now) {
  if (store_.KeepsLimits())
    store_.CountEvent("misses", client, limits_.missesPerWindow, now, limits_.windowSeconds);
  else
    missLimiter_.Allow(client, now);
}

// One request spends one count however many draws it takes. AddCode refuses a code whose digest or
// user key is taken, and after eight refusals the client gets a 503.
http::Response BackupService::NewCode(const std::string& client) {
  const int64_t now = Now();
  if (!CountCode(client, now)) return TooMany(limits_.windowSeconds);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string code = backup::NewTransferCode();
    // The second digest is the key Cloud later derives from the client's user field, which is how
    // KnownUser recognises a code issued here. The store sees digests only; the code itself leaves
    // in the response body.
    if (store_.AddCode(backup::Sha256Hex(code), backup::Sha256Hex(backup::UserFieldOfCode(code)), now)) {
      http::Response r;
      r.contentType = "text/plain; charset=us-ascii";
      r.body = code;
      return r;
    }
  }
  return http::Text(503, "No code is free; try again");
}

http::Response BackupService::Health(bool head) {
  http::Response r;
  r.contentType = "application/json";
  try {
    store_.Ping();
    r.body = R"({"status":"ok"})";
  } catch (const StoreError& e) {
    // A HEAD probe gets the same 503 but leaves no log line.
    if (!head) server_log::Write(server_log::Level::Warning, "health check failed", {{"error", e.what()}});
    r.status = 503;
    r.body = R"({"status":"unavailable"})";
  }
  return r;
}

http::Response BackupService::Cloud(const http::Request& request, const std::string& client) {
  backup::FormFields fields;
  std::optional<std::string> fileData;
  const std::string_view type = request.Header("content-type");
  if (type.rfind("multipart/form-data", 0) == 0) {
    auto parts = backup::ParseMultipart(type, request.body);
    if (!parts) return http::Text(400, "Bad request: malformed form");
    for (auto& part : *parts) {
      // Only a non-empty file name makes a part a file. A "data" part without one becomes an
      // ordinary field, which ReadCloudRequest then refuses as unknown.
      if (part.name == "data" && part.fileName && !part.fileName->empty()) {
        if (fileData) return http::Text(400, "Bad request: the file part is repeated");
        fileData = std::move(part.content);
      } else if (part.fileName && !part.fileName->empty()) {
        return http::Text(400, "Bad request: unknown file part");
      } else {
        fields.emplace_back(std::move(part.name), std::move(part.content));
      }
    }
  } else if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
    auto parsed = backup::ParseUrlEncoded(request.body);
    if (!parsed) return http::Text(400, "Bad request: malformed form");
    fields = std::move(*parsed);
  } else {
    return http::Text(415, "Unsupported form type");
  }
  // The key is checked before anything about the request is said.
  bool keyOk = false;
  for (const auto& [name, value] : fields)
    if (name == "apiKey") keyOk = KeyMatches(value);
  if (!keyOk) return http::Text(403, "Forbidden");
  const backup::ParsedRequest parsed = backup::ReadCloudRequest(fields, fileData);
  if (!parsed.request) return http::Text(400, "Bad request: " + parsed.problem);
  const backup::CloudRequest& r = *parsed.request;
  const std::string userKey = backup::Sha256Hex(r.user);
  const int64_t now = Now();
  switch (r.op) {
    case backup::CloudRequest::Op::Put:
      // maxBodyBytes allows 16 KiB beyond the upload cap for the form around the file, so a body
      // within that bound can still carry a file over the cap.
      if (r.data.size() > limits_.maxUploadBytes) return http::Text(413, "The file is too large");
      if (r.data.empty()) return http::Text(400, "Bad request: the file is empty");
      // Only codes this service handed out can store anything.
      if (!store_.KnownUser(userKey)) return http::Text(403, "Unknown code");
      store_.Put(userKey, r.fileName, r.fileTime, r.data, now);
      return {};
    case backup::CloudRequest::Op::Get: {
      if (MissesExhausted(client, now)) return TooMany(limits_.windowSeconds);
      auto data = store_.Get(userKey, r.fileName);
      if (!data) {
        CountMiss(client, now);
        // A miss is answered with a default response rather than an error status. Puts refuse
        // empty files, so a backup stored through here has at least one byte.
        return {};
      }
      http::Response found;
      found.contentType = "application/octet-stream";
      found.body = std::move(*data);
      return found;
    }
    case backup::CloudRequest::Op::Delete: store_.Remove(userKey, r.fileName); return {};
  }
  return http::Text(500, "Server error");
}
