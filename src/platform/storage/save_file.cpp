#include "platform/storage/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/bounded_file.h"
#include "core/json_depth.h"
#include "core/paths.h"

// A map-backed document: parsing and lookups stay O(log n) per member however many a file holds (an
// insertion-ordered one searches linearly, which made a wide file quadratic to load). Members are written in
// key order, which keeps "__type" before "value".
using Json = nlohmann::json;

namespace {
// Far deeper than any value the game stores (a fish list is four levels).
constexpr int kMaxDepth = 64;
constexpr const char* TYPE_INT = "int";
constexpr const char* TYPE_BOOL = "bool";
constexpr const char* TYPE_STRING = "string";
constexpr const char* TYPE_DATE = "DateTime";
constexpr const char* TYPE_FISH_LIST = "List<FishData>";

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Errno() {
  return std::strerror(errno);
}

// Which file the cached document came from: a rename gives a new inode, so a replaced file never matches;
// the change time also moves with a new mode or owner, so a file made readable again is tried again.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  mode_t mode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> StatFile(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) error = Errno();
    return std::nullopt;
  }
  return Identity{st.st_dev,
                  st.st_ino,
                  st.st_mode,
                  st.st_size,
                  int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                  int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// The "__type" texts a reader accepts for each stored type: ours, and the names other writers of the same
// container give them.
bool TypeNameIs(const std::string& name, const char* ours) {
  const std::string_view t(ours);
  if (name == t) return true;
  if (t == TYPE_INT) return name == "System.Int32" || name == "Int32";
  if (t == TYPE_BOOL) return name == "System.Boolean" || name == "Boolean";
  if (t == TYPE_STRING) return name == "System.String" || name == "String";
  if (t == TYPE_DATE) return name == "System.DateTime";
  if (t == TYPE_FISH_LIST)
    return name == "List" || name.rfind("List<", 0) == 0 || name.rfind("System.Collections.Generic.List", 0) == 0;
  return false;
}

std::string Stamp() {
  const DateTime now = DateTime::Now();
  char s[32];
  std::snprintf(s, sizeof s, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(),
                now.Second());
  return s;
}

std::optional<int32_t> AsInt(const Json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u <= uint64_t(std::numeric_limits<int32_t>::max())) return int32_t(u);
      return std::nullopt;
    }
    const auto i = v.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) return int32_t(i);
    return std::nullopt;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
        d <= std::numeric_limits<int32_t>::max())
      return int32_t(d);
  }
  return std::nullopt;
}

std::optional<DateTime> AsDate(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto it = v.find("ticks");
  if (it == v.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto u = it->get<uint64_t>();
    if (u > uint64_t(DateTime::MaxTicks)) return std::nullopt;
    return DateTime(int64_t(u));
  }
  const auto t = it->get<int64_t>();
  if (t < 0 || t > DateTime::MaxTicks) return std::nullopt;
  return DateTime(t);
}

// A scale. JSON has no NaN or infinity (the writer emits null for them), so null reads back as NaN and the
// record survives a round trip; the game skips such a fish.
std::optional<float> AsScale(const Json& v) {
  if (v.is_number()) {
    // Beyond a float the value would turn infinite here and come back as NaN after a store.
    const double d = v.get<double>();
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(d);
  }
  if (v.is_null()) return std::numeric_limits<float>::quiet_NaN();
  return std::nullopt;
}

Json DateJson(DateTime d) {
  Json j = Json::object();
  j["ticks"] = d.Ticks();
  return j;
}
}  // namespace

struct SaveFile::Doc {
  Json root = Json::object();
  std::optional<Identity> identity;  // of the file the root was read from; nullopt = no file
  bool valid = false;
  // The file's bytes as read, and whether this run has stored into it since: a file found unreadable after
  // that is kept aside as it was read, not with this run's additions.
  std::optional<std::string> original;
  bool storedSince = false;
  // A file that cannot be read at all is reported with the same error until it changes, without touching it.
  std::optional<Identity> reading;    // the file being read
  std::optional<Identity> failedFor;  // the file `failure` belongs to
  std::string failure;
};

SaveFile::SaveFile(std::string path) : path_(std::move(path)), doc_(std::make_unique<Doc>()) {}
SaveFile::~SaveFile() = default;

std::string SaveFile::fileName() const {
  return BaseName(path_);
}

bool SaveFile::FileExists() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0;
}

SaveFile::Doc& SaveFile::Document() {
  std::string error;
  const auto id = StatFile(path_, error);
  doc_->reading = std::nullopt;
  if (!error.empty()) CannotRead(error);
  if (doc_->valid && doc_->identity == id) return *doc_;
  if (id && doc_->failedFor == id) throw SaveFileError(doc_->failure, false);
  doc_->valid = false;
  doc_->root = Json::object();
  doc_->identity = std::nullopt;
  doc_->original.reset();
  doc_->storedSince = false;
  if (id) {
    doc_->reading = id;
    // A folder, a FIFO or a device is not a save file; it is left where it is.
    if (S_ISDIR(id->mode)) CannotRead("it is a folder, not a file");
    if (!S_ISREG(id->mode)) CannotRead("it is not a regular file");
    std::string text;
    switch (ReadBoundedFile(path_, SAVE_MAX_BYTES, text, error)) {
      case FileRead::Ok: break;
      case FileRead::Missing: doc_->valid = true; return *doc_;  // removed since the stat: no file
      case FileRead::Refused: Unreadable(error);
      case FileRead::Failed: CannotRead(error);
    }
    // A NUL would end the parse early and leave what follows unread; nesting beyond any the game writes
    // would recurse deep enough to overflow the stack when copied or written.
    if (text.find('\0') != std::string::npos) Unreadable("the content holds a NUL byte");
    if (JsonNestingDepth(text, kMaxDepth) > kMaxDepth) Unreadable("the content is nested too deeply");
    Json parsed;
    try {
      parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    } catch (const nlohmann::json::exception&) {
      parsed = Json(Json::value_t::discarded);
    }
    if (parsed.is_discarded()) Unreadable("the content is not JSON");
    if (!parsed.is_object()) Unreadable("the content is not a JSON object");
    doc_->root = std::move(parsed);
    doc_->identity = id;
    doc_->original = std::move(text);
  }
  doc_->valid = true;
  return *doc_;
}

void SaveFile::CannotRead(const std::string& reason) {
  doc_->valid = false;
  doc_->failure = fileName() + ": cannot read the save file (" + reason + ")";
  doc_->failedFor = doc_->reading;
  throw SaveFileError(doc_->failure, false);
}

void SaveFile::Unreadable(const std::string& reason) {
  doc_->valid = false;
  std::string kept = path_ + ".corrupt-" + Stamp();
  for (int n = 2; ::access(kept.c_str(), F_OK) == 0; ++n)
    kept = path_ + ".corrupt-" + Stamp() + "-" + std::to_string(n);
  std::string where;
  bool keptOriginal = false;
  if (doc_->original && doc_->storedSince) {
    // This run has stored since the file was read: keep the bytes as they were read, then clear the way.
    try {
      WriteAtomically(kept, *doc_->original);
      keptOriginal = true;
    } catch (const SaveFileError&) {
    }
  }
  if (keptOriginal) {
    quarantined_ = kept;
    where = "; it was kept as " + BaseName(kept);
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) where += " (the damaged file stays: " + Errno() + ")";
  } else if (::rename(path_.c_str(), kept.c_str()) == 0) {
    quarantined_ = kept;
    where = "; it was kept as " + BaseName(kept);
  } else {
    where = "; it could not be moved aside (" + Errno() + ")";
  }
  doc_->original.reset();
  doc_->storedSince = false;
  throw SaveFileError(fileName() + ": the save file is unreadable: " + reason + where, true);
}

void SaveFile::WrongType(const std::string& key, const char* expected) {
  Unreadable("the member \"" + key + "\" does not hold a " + expected);
}

const Json* SaveFile::Member(const std::string& key, const char* typeName, const char* expected) {
  Doc& doc = Document();
  const auto it = doc.root.find(key);
  if (it == doc.root.end()) return nullptr;
  if (!it->is_object()) WrongType(key, expected);
  const auto type = it->find("__type");
  if (type == it->end() || !type->is_string() || !TypeNameIs(type->get<std::string>(), typeName))
    WrongType(key, expected);
  const auto v = it->find("value");
  if (v == it->end()) WrongType(key, expected);
  return &*v;
}

bool SaveFile::KeyExists(const std::string& key) {
  return Document().root.contains(key);
}

int32_t SaveFile::LoadInt(const std::string& key, int32_t defaultValue) {
  const Json* v = Member(key, TYPE_INT, "32-bit integer");
  if (!v) return defaultValue;
  const auto i = AsInt(*v);
  if (!i) WrongType(key, "32-bit integer");
  return *i;
}

bool SaveFile::LoadBool(const std::string& key, bool defaultValue) {
  const Json* v = Member(key, TYPE_BOOL, "bool");
  if (!v) return defaultValue;
  if (!v->is_boolean()) WrongType(key, "bool");
  return v->get<bool>();
}

std::string SaveFile::LoadString(const std::string& key, const std::string& defaultValue) {
  const Json* v = Member(key, TYPE_STRING, "string");
  if (!v) return defaultValue;
  if (!v->is_string()) WrongType(key, "string");
  return v->get<std::string>();
}

DateTime SaveFile::LoadDateTime(const std::string& key, DateTime defaultValue) {
  const Json* v = Member(key, TYPE_DATE, "date-time");
  if (!v) return defaultValue;
  const auto d = AsDate(*v);
  if (!d) WrongType(key, "date-time");
  return *d;
}

std::vector<FishRecord> SaveFile::LoadFishList(const std::string& key, const std::vector<FishRecord>& defaultValue) {
  const Json* v = Member(key, TYPE_FISH_LIST, "list of fish");
  if (!v) return defaultValue;
  if (!v->is_array()) WrongType(key, "list of fish");
  std::vector<FishRecord> list;
  list.reserve(v->size());
  for (const Json& f : *v) {
    if (!f.is_object()) WrongType(key, "list of fish");
    FishRecord r;
    r.born_date = DateTime::Now();
    if (const auto it = f.find("fish_type_id"); it != f.end()) {
      const auto id = AsInt(*it);
      if (!id) WrongType(key, "list of fish");
      r.fish_type_id = *id;
    }
    if (const auto it = f.find("born_date"); it != f.end()) {
      const auto d = AsDate(*it);
      if (!d) WrongType(key, "list of fish");
      r.born_date = *d;
    }
    for (auto [name, field] : {std::pair{"body_scale", &r.body_scale}, {"target_body_scale", &r.target_body_scale}}) {
      if (const auto it = f.find(name); it != f.end()) {
        const auto s = AsScale(*it);
        if (!s) WrongType(key, "list of fish");
        *field = *s;
      }
    }
    list.push_back(r);
  }
  return list;
}

void SaveFile::Store(const std::string& key, const char* typeName, Json value) {
  if (sealed_ && !throughSeal_) return;
  Doc& doc = Document();
  Json entry = Json::object();
  entry["__type"] = typeName;
  entry["value"] = std::move(value);
  doc.root[key] = std::move(entry);
  try {
    // Text that is not valid UTF-8 is written with replacement characters rather than failing the store.
    WriteAtomically(path_, doc.root.dump(-1, ' ', false, Json::error_handler_t::replace));
  } catch (...) {
    doc.valid = false;  // memory ran ahead of the disk: read the file again next time
    throw;
  }
  std::string error;
  doc.identity = StatFile(path_, error);
  doc.valid = doc.identity.has_value();
  doc.storedSince = true;
}

void SaveFile::SaveInt(const std::string& key, int32_t value) {
  Store(key, TYPE_INT, value);
}
void SaveFile::SaveBool(const std::string& key, bool value) {
  Store(key, TYPE_BOOL, value);
}
void SaveFile::SaveString(const std::string& key, const std::string& value) {
  Store(key, TYPE_STRING, value);
}
void SaveFile::SaveDateTime(const std::string& key, DateTime value) {
  Store(key, TYPE_DATE, DateJson(value));
}

void SaveFile::SaveFishList(const std::string& key, const std::vector<FishRecord>& value) {
  Json list = Json::array();
  for (const FishRecord& r : value) {
    Json f = Json::object();
    f["fish_type_id"] = r.fish_type_id;
    f["born_date"] = DateJson(r.born_date);
    f["body_scale"] = r.body_scale;
    f["target_body_scale"] = r.target_body_scale;
    list.push_back(std::move(f));
  }
  Store(key, TYPE_FISH_LIST, std::move(list));
}

void SaveFile::StoreTextThroughSeal(const std::string& key, const std::string& value) {
  throughSeal_ = true;
  try {
    SaveString(key, value);
  } catch (...) {
    throughSeal_ = false;
    throw;
  }
  throughSeal_ = false;
}

void SaveFile::DeleteFile() {
  if (sealed_) return;
  doc_->valid = false;
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
    throw SaveFileError(fileName() + ": cannot delete the save file (" + Errno() + ")", false);
}

std::optional<std::string> SaveFile::ReadRaw() const {
  std::string text, error;
  switch (ReadBoundedFile(path_, SAVE_MAX_BYTES, text, error)) {
    case FileRead::Ok: return text;
    case FileRead::Missing: return std::nullopt;
    default: throw SaveFileError(fileName() + ": cannot read the save file (" + error + ")", false);
  }
}

void SaveFile::ReplaceRaw(const std::string& bytes) {
  doc_->valid = false;
  WriteAtomically(path_, bytes);
}

void SaveFile::ReplaceRawKeeping(const std::string& bytes, const std::string& keptPath) {
  if (const auto old = ReadRaw()) WriteAtomically(keptPath, *old);
  ReplaceRaw(bytes);
}

std::optional<std::string> SaveFile::ContentProblem(const std::string& bytes) {
  // The same limits as a read from disk, checked before parsing so that wide or deep content stays cheap.
  if (bytes.size() > SAVE_MAX_BYTES) return "the content is larger than " + std::to_string(SAVE_MAX_BYTES) + " bytes";
  if (bytes.find('\0') != std::string::npos) return "the content holds a NUL byte";
  if (JsonNestingDepth(bytes, kMaxDepth) > kMaxDepth) return "the content is nested too deeply";
  Json root;
  try {
    root = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  } catch (const nlohmann::json::exception&) {
    root = Json(Json::value_t::discarded);
  }
  if (root.is_discarded()) return "the content is not JSON";
  if (!root.is_object()) return "the content is not a JSON object";
  if (root.empty()) return "the content holds no value";
  for (const auto& [key, entry] : root.items()) {
    const auto bad = [&key = key](const char* what) { return "the member \"" + key + "\" " + what; };
    if (!entry.is_object()) return bad("is not a typed value");
    const auto type = entry.find("__type");
    const auto v = entry.find("value");
    if (type == entry.end() || !type->is_string() || v == entry.end()) return bad("is not a typed value");
    const std::string t = type->get<std::string>();
    bool ok = false;
    if (TypeNameIs(t, TYPE_INT))
      ok = AsInt(*v).has_value();
    else if (TypeNameIs(t, TYPE_BOOL))
      ok = v->is_boolean();
    else if (TypeNameIs(t, TYPE_STRING))
      ok = v->is_string();
    else if (TypeNameIs(t, TYPE_DATE))
      ok = AsDate(*v).has_value();
    else if (TypeNameIs(t, TYPE_FISH_LIST)) {
      ok = v->is_array();
      for (const Json& f : ok ? *v : Json::array()) {
        if (!f.is_object()) ok = false;
        if (ok && f.contains("fish_type_id") && !AsInt(f.at("fish_type_id"))) ok = false;
        if (ok && f.contains("born_date") && !AsDate(f.at("born_date"))) ok = false;
        for (const char* name : {"body_scale", "target_body_scale"})
          if (ok && f.contains(name) && !AsScale(f.at(name))) ok = false;
      }
    } else {
      return bad("has an unknown type");
    }
    if (!ok) return bad(("does not hold a valid " + t).c_str());
  }
  return std::nullopt;
}

std::optional<double> SaveFile::LastModifiedUnixSeconds() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}

void SaveFile::WriteAtomically(const std::string& path, const std::string& bytes) {
  // One writer per data folder, so a fixed temporary name suffices and a killed run leaves no litter behind.
  const std::string tmp = path + ".tmp";
  const auto fail = [&](const char* what) {
    const std::string reason = Errno();
    ::unlink(tmp.c_str());
    throw SaveFileError(BaseName(path) + ": cannot " + what + " the save file (" + reason + ")", false);
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT && Paths::EnsureDir(FolderOf(path)))
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("create");
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      fail("write");
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    fail("flush");
  }
  if (::close(fd) != 0) fail("write");
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail("replace");
  // The rename itself lives in the folder: sync it too, or a power loss may bring back the old file.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}
