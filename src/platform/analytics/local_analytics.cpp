/*
 * Appends events and user properties to a local file as JSON lines, and answers the dependency
 * check and the id request on a worker thread. Everything hangs on folder_, which a check that
 * ends in Available fills in: until then log lines are dropped and the id comes back empty.
 * Logging writes on the caller's thread with mutex_ held, while worker jobs hold it just long
 * enough to copy or set a field.
 */
#include "platform/analytics/local_analytics.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "core/atomic_file.h"
#include "core/bounded_file.h"
#include "core/date_time.h"
#include "core/wall_clock.h"
#include "platform/engine/application.h"

namespace fs = std::filesystem;

// The worker is the last member: it finishes every queued job while the rest still exists.
LocalAnalytics::~LocalAnalytics() = default;

void LocalAnalytics::Post(std::function<void()> job) {
  worker_.Post(std::move(job));
}

void LocalAnalytics::WaitIdle() {
  worker_.WaitIdle();
}

void LocalAnalytics::Reset() {
  // Must come before the lock: queued jobs take mutex_ themselves, so waiting while holding it
  // would deadlock.
  WaitIdle();
  std::lock_guard lock(mutex_);
  folder_.clear();
  forced_.reset();
}

void LocalAnalytics::ForceDependencyStatus(std::optional<DependencyStatus> status) {
  std::lock_guard lock(mutex_);
  forced_ = status;
}

void LocalAnalytics::CheckAndFixDependenciesAsync(const std::string& dataFolder,
                                                  std::function<void(DependencyStatus)> done) {
  Post([this, dataFolder, done = std::move(done)] {
    std::optional<DependencyStatus> forced;
    {
      std::lock_guard lock(mutex_);
      forced = forced_;
    }
    DependencyStatus status = DependencyStatus::UnavailableOther;
    if (forced) {
      status = *forced;
    } else if (Application::dataFolderWritable()) {
      std::error_code ec;
      fs::create_directories(dataFolder, ec);
      AtomicWriteError e;
      // Appending nothing tests that the log can be written without adding an event to it.
      if (AppendToFile((fs::path(dataFolder) / EVENTS_FILE).string(), "", e)) status = DependencyStatus::Available;
    }
    // A forced Available stores the folder too, though the checks above were skipped. Any other
    // status leaves an earlier folder in place.
    if (status == DependencyStatus::Available) {
      std::lock_guard lock(mutex_);
      folder_ = dataFolder;
    }
    // Called with the mutex released, since it is not recursive and `done` may log straight away.
    if (done) done(status);
  });
}

void LocalAnalytics::Append(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (folder_.empty() || !Application::dataFolderWritable()) return;  // the SDK drops what it cannot keep
  AtomicWriteError e;
  AppendToFile((fs::path(folder_) / EVENTS_FILE).string(), line + "\n", e);
}

namespace {
std::string UtcStamp() {
  return DateTime(WallClock::UtcNowTicks()).ToIsoString() + "Z";
}
}  // namespace

void LocalAnalytics::LogEvent(const std::string& name) {
  nlohmann::json j{{"time", UtcStamp()}, {"name", name}};
  // Indent -1 keeps the object on one line, and line breaks inside values are escaped. Invalid
  // UTF-8 is replaced, where the default handler would throw.
  Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LocalAnalytics::LogEvent(const std::string& name, const std::string& paramName, const std::string& paramValue) {
  nlohmann::json j{{"time", UtcStamp()}, {"name", name}, {"param", paramName}, {"value", paramValue}};
  Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LocalAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  nlohmann::json j{{"time", UtcStamp()}, {"property", name}, {"value", value}};
  Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LocalAnalytics::GetAnalyticsInstanceIdAsync(std::function<void(std::string)> done) {
  Post([this, done = std::move(done)] {
    std::string folder;
    {
      std::lock_guard lock(mutex_);
      folder = folder_;
    }
    std::string id;
    if (!folder.empty()) {
      const std::string path = (fs::path(folder) / ID_FILE).string();
      std::string text, error;
      // Only the first line counts; without a line break the whole text is taken.
      if (ReadBoundedFile(path, 256, text, error) == FileRead::Ok) id = text.substr(0, text.find('\n'));
      if (!IsUuid(id)) {
        // Missing or damaged: a new installation id, written whole before it is used.
        id = NewUuid();
        AtomicWriteError e;
        // An id that could not be saved would differ at the next request, so an empty one is
        // returned instead.
        if (!Application::dataFolderWritable() || !WriteFileAtomically(path, id + "\n", e)) id.clear();
      }
    }
    if (done) done(id);
  });
}

std::string LocalAnalytics::NewUuid() {
  std::random_device rd;
  uint8_t b[16];
  // Four 32-bit draws fill the 16 bytes, each split from its lowest byte upwards.
  for (int i = 0; i < 16; i += 4) {
    const uint32_t r = rd();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  // The top two bits become 10, so the fourth group starts with 8, 9, a or b: 0xFF turns into
  // 0xBF.
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

// Checks the shape alone: 36 characters, dashes at four places, hex digits of either case
// elsewhere. Version and variant are not looked at.
bool LocalAnalytics::IsUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}
