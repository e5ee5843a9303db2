/*
 * Fetches a JSON object of settings and answers integer lookups from it. An answer is accepted
 * only with status 200 and a body that is small, shallow and an object; it then replaces the
 * settings and is written to the cache file. Any other outcome goes to UseCache, which tries that
 * file and then settles for an empty object. Both routes end in Complete, so a fetch reports to
 * the handlers whether it succeeded or not.
 */
#include "platform/remote/remote_config_service.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "core/atomic_file.h"
#include "core/bounded_file.h"
#include "core/json_depth.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

using nlohmann::json;

void RemoteConfigService::Reset() {
  WaitForHttpsFetches();
  *this = RemoteConfigService();
}

void RemoteConfigService::SubscribeFetchCompleted(std::function<void(const ConfigResponse&)> handler) {
  handlers_.push_back(std::move(handler));
}

bool RemoteConfigService::IsUuid(const std::string& t) {
  if (t.size() != 36) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    // The dashes of the 8-4-4-4-12 form; the other 32 characters must be hex digits of either
    // case.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

bool RemoteConfigService::SetEnvironmentID(const std::string& id) {
  if (!IsUuid(id)) {
    Debug::LogWarning("Remote settings: the environment id is not a UUID; the default environment is used");
    environmentId_.clear();
    return false;
  }
  environmentId_ = id;
  return true;
}

std::string RemoteConfigService::PercentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte and unsigned, so the shift below yields 0 to 15: a space becomes %20 and a
  // two-byte UTF-8 letter becomes two escapes.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int RemoteConfigService::GetInt(const std::string& key, int fallback) const {
  auto it = config_.find(key);
  if (it == config_.end() || !it->is_number_integer()) return fallback;
  const auto v = it->get<int64_t>();
  // A value such as 3000000000 gives the fallback instead of being cut to fit.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(v);
}

void RemoteConfigService::Complete(ConfigOrigin origin, const std::string& error) {
  ConfigResponse response{origin, error};
  for (auto& handler : handlers_) handler(response);
}

void RemoteConfigService::UseCache(const std::string& error) {
  Debug::Log("Remote settings: " + error);
  std::string text, readError;
  // The cache is the answer of a server we trust, yet only as large and as deep as a settings object is.
  if (ReadBoundedFile(settings_.dataFolder + "/" + CACHE_FILE, MAX_CACHE_BYTES, text, readError) == FileRead::Ok &&
      JsonNestingDepth(text, MAX_CACHE_DEPTH) <= MAX_CACHE_DEPTH) {
    json cached = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // A failed parse yields a discarded value, which is not an object, so a damaged cache ends in
    // the defaults.
    if (cached.is_object()) {
      config_ = std::move(cached);
      Complete(ConfigOrigin::Cached, error);
      return;
    }
  }
  // With no keys left, GetInt returns its caller's fallback.
  config_ = json::object();
  Complete(ConfigOrigin::Default, error);
}

void RemoteConfigService::FetchConfigs(const json&, const json&) {
  if (settings_.url.empty()) {
    UseCache("no remote_config.url");
    return;
  }
  if (!fetch_) fetch_ = DefaultHttpsFetch();
  FetchRequest request;
  request.url =
      settings_.url + (settings_.url.find('?') == std::string::npos ? "?" : "&") + "userId=" + PercentEncode(userId_);
  if (!environmentId_.empty()) request.url += "&environmentId=" + PercentEncode(environmentId_);
  request.headers = {"Accept: application/json"};
  request.caFile = settings_.caFile;
  // The completion uses this, so the service must outlive the request.
  fetch_(request, [this](const FetchResult& result) {
    if (result.status != 200) {
      UseCache(result.status ? "HTTP " + std::to_string(result.status) : result.error);
      return;
    }
    // Both limits are checked on the raw text, before a parser builds anything from it.
    if (result.body.size() > MAX_CACHE_BYTES || JsonNestingDepth(result.body, MAX_CACHE_DEPTH) > MAX_CACHE_DEPTH) {
      UseCache("the answer is larger or deeper than a settings object");
      return;
    }
    json answer;
    try {
      answer = json::parse(result.body);
    } catch (const std::exception&) {
      UseCache("the answer is not JSON");
      return;
    }
    if (!answer.is_object()) {
      UseCache("the answer is not a JSON object");
      return;
    }
    config_ = answer;
    const std::string dumped = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    AtomicWriteError e;
    // The size is checked again because the dumped text can be longer than the body, and UseCache
    // would refuse a larger file. The settings apply even when they are not cached.
    if (Application::dataFolderWritable() && dumped.size() <= MAX_CACHE_BYTES)
      WriteFileAtomically(settings_.dataFolder + "/" + CACHE_FILE, dumped, e);
    Complete(ConfigOrigin::Remote, "");
  });
}
