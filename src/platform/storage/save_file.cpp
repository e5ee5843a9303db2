#include "platform/storage/save_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/bounded_file.h"
#include "platform/storage/save_file_detail.h"

// A map-backed document: parsing and lookups stay O(log n) per member however many a file holds. Members are
// written in key order, which keeps "__type" before "value".
using Json = nlohmann::json;
using namespace save_codec;
using save_file_detail::BaseName;
using save_file_detail::Identity;
using save_file_detail::StatFile;

namespace {
std::string Stamp() {
  const DateTime now = DateTime::Now();
  char s[32];
  std::snprintf(s, sizeof s, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(),
                now.Second());
  return s;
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
  int failureErrno = 0;
  Json batchStart;  // the root as it was when the outermost batch began
};

SaveFile::SaveFile(std::string path) : path_(std::move(path)), doc_(std::make_unique<Doc>()) {
  RemoveStaleTemporaries(path_);
}
SaveFile::~SaveFile() = default;

std::string SaveFile::fileName() const {
  return BaseName(path_);
}

bool SaveFile::FileExists() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0;
}

SaveFile::Doc& SaveFile::Document() {
  // Held or inside a batch, memory is the truth until it is written.
  if (held_ || (batchDepth_ > 0 && doc_->valid)) return *doc_;
  std::string error;
  int errnum = 0;
  const auto id = StatFile(path_, error, errnum);
  doc_->reading = std::nullopt;
  if (!error.empty()) CannotRead(error, errnum);
  if (doc_->valid && doc_->identity == id) return *doc_;
  if (id && doc_->failedFor == id) throw SaveFileError(doc_->failure, false, doc_->failureErrno);
  doc_->valid = false;
  doc_->root = Json::object();
  doc_->identity = std::nullopt;
  doc_->original.reset();
  doc_->storedSince = false;
  if (id) {
    doc_->reading = id;
    // A folder, a FIFO or a device is not a save file; it is left where it is.
    if (S_ISDIR(id->mode)) CannotRead("it is a folder, not a file", EISDIR);
    if (!S_ISREG(id->mode)) CannotRead("it is not a regular file", 0);
    std::string text;
    switch (ReadBoundedFile(path_, SAVE_MAX_BYTES, text, error)) {
      case FileRead::Ok: break;
      case FileRead::Missing: doc_->valid = true; return *doc_;  // removed since the stat: no file
      case FileRead::Refused: Unreadable(error);
      case FileRead::Failed: CannotRead(error, errno);
    }
    std::string problem;
    auto parsed = ParseDocument(text, SAVE_MAX_BYTES, problem);
    if (!parsed) Unreadable(problem);
    doc_->root = std::move(*parsed);
    doc_->identity = id;
    doc_->original = std::move(text);
  }
  doc_->valid = true;
  return *doc_;
}

SaveFile::CheckResult SaveFile::Check(const Schema& schema) {
  std::string error;
  int errnum = 0;
  const auto id = StatFile(path_, error, errnum);
  const auto cannot = [&](const std::string& reason, int e) {
    return CheckResult{Health::CannotRead, fileName() + ": cannot read the save file (" + reason + ")", e};
  };
  const auto damaged = [&](const std::string& reason) {
    return CheckResult{Health::Damaged, fileName() + ": the save file is unreadable: " + reason, 0};
  };
  if (!error.empty()) return cannot(error, errnum);
  if (!id) return {};
  if (S_ISDIR(id->mode)) return cannot("it is a folder, not a file", EISDIR);
  if (!S_ISREG(id->mode)) return cannot("it is not a regular file", 0);
  std::string text;
  switch (ReadBoundedFile(path_, SAVE_MAX_BYTES, text, error)) {
    case FileRead::Ok: break;
    case FileRead::Missing: return {};
    case FileRead::Refused: return damaged(error);
    case FileRead::Failed: return cannot(error, errno);
  }
  std::string problem;
  auto parsed = ParseDocument(text, SAVE_MAX_BYTES, problem);
  if (!parsed) return damaged(problem);
  if (auto why = DocumentProblem(*parsed, schema, SIZE_MAX)) return damaged(*why);
  // Kept: the first reads need not parse it again.
  doc_->root = std::move(*parsed);
  doc_->identity = id;
  doc_->original = std::move(text);
  doc_->storedSince = false;
  doc_->valid = true;
  return {};
}

void SaveFile::Hold() {
  held_ = true;
  doc_->root = Json::object();
  doc_->valid = true;
  doc_->original.reset();
}

std::optional<std::string> SaveFile::SetAside(std::string& error) {
  const std::string kept = KeptName();
  if (::rename(path_.c_str(), kept.c_str()) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  quarantined_ = kept;
  return kept;
}

void SaveFile::Release() {
  held_ = false;
  batchDepth_ = 0;
  batchDirty_ = false;
  doc_ = std::make_unique<Doc>();
}

std::string SaveFile::KeptName() const {
  std::string kept = path_ + ".corrupt-" + Stamp();
  for (int n = 2; ::access(kept.c_str(), F_OK) == 0; ++n)
    kept = path_ + ".corrupt-" + Stamp() + "-" + std::to_string(n);
  return kept;
}

void SaveFile::CannotRead(const std::string& reason, int errnum) {
  doc_->valid = false;
  doc_->failure = fileName() + ": cannot read the save file (" + reason + ")";
  doc_->failureErrno = errnum;
  doc_->failedFor = doc_->reading;
  throw SaveFileError(doc_->failure, false, errnum);
}

void SaveFile::Unreadable(const std::string& reason) {
  doc_->valid = false;
  const std::string kept = KeptName();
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
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
      where += " (the damaged file stays: " + std::string(std::strerror(errno)) + ")";
  } else if (::rename(path_.c_str(), kept.c_str()) == 0) {
    quarantined_ = kept;
    where = "; it was kept as " + BaseName(kept);
  } else {
    where = "; it could not be moved aside (" + std::string(std::strerror(errno)) + ")";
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

size_t SaveFile::LoadList(const std::string& key, size_t maxRecords,
                          const std::function<void(const RecordReader&)>& each) {
  const Json* v = Member(key, TYPE_LIST, "list of records");
  if (!v) return 0;
  if (!v->is_array()) WrongType(key, "list of records");
  // Only the records asked for are looked at: the rest stay in the file as they are.
  for (size_t i = 0; i < v->size() && i < maxRecords; ++i) {
    const Json& f = (*v)[i];
    if (!f.is_object()) WrongType(key, "list of records");
    try {
      each(RecordReader(f));
    } catch (const std::invalid_argument&) {
      WrongType(key, "list of records");
    }
  }
  return v->size();
}

void SaveFile::Store(const std::string& key, const char* typeName, Json value) {
  if (sealed_ && !throughSeal_) return;
  Doc& doc = Document();
  Json entry = Json::object();
  entry["__type"] = typeName;
  entry["value"] = std::move(value);
  doc.root[key] = std::move(entry);
  if (std::find(changed_.begin(), changed_.end(), key) == changed_.end()) changed_.push_back(key);
  if (held_) return;
  if (batchDepth_ > 0) {
    batchDirty_ = true;
    return;
  }
  Flush();
}

void SaveFile::Flush() {
  Doc& doc = *doc_;
  // Text that is not valid UTF-8 is written with replacement characters rather than failing the store.
  const std::string bytes = doc.root.dump(-1, ' ', false, Json::error_handler_t::replace);
  uint64_t digest = 14695981039346656037ull;
  for (const unsigned char b : bytes) digest = (digest ^ b) * 1099511628211ull;
  if (observer_) observer_(false, changed_, digest);
  const std::vector<std::string> keys = std::move(changed_);
  changed_.clear();
  try {
    WriteAtomically(path_, bytes);
  } catch (...) {
    doc.valid = false;  // memory ran ahead of the disk: read the file again next time
    throw;
  }
  std::string error;
  int errnum = 0;
  doc.identity = StatFile(path_, error, errnum);
  doc.valid = doc.identity.has_value();
  doc.storedSince = true;
  if (observer_) observer_(true, keys, digest);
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

void SaveFile::SaveList(const std::string& key, size_t count, const std::function<void(size_t, RecordWriter&)>& each,
                        size_t replacing) {
  Json list = Json::array();
  for (size_t i = 0; i < count; ++i) {
    Json f = Json::object();
    RecordWriter w(f);
    each(i, w);
    list.push_back(std::move(f));
  }
  if (replacing > 0 && !(sealed_ && !throughSeal_)) {
    const Json& root = Document().root;
    const auto it = root.find(key);
    if (it != root.end() && it->is_object() && it->contains("value") && it->at("value").is_array()) {
      const Json& old = it->at("value");
      for (size_t i = replacing; i < old.size(); ++i) list.push_back(old[i]);
    }
  }
  Store(key, TYPE_LIST, std::move(list));
}

void SaveFile::BeginBatch() {
  if (batchDepth_ > 0) {
    ++batchDepth_;
    return;
  }
  if (!held_) Document();  // the batch starts from the file as it is (counted after: memory is not yet the truth)
  ++batchDepth_;
  doc_->batchStart = doc_->root;
  batchDirty_ = false;
}

void SaveFile::CommitBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  doc_->batchStart = Json();
  if (!batchDirty_ || held_ || (sealed_ && !throughSeal_)) return;
  batchDirty_ = false;
  Flush();
}

void SaveFile::RollbackBatch() {
  if (batchDepth_ == 0) return;
  batchDepth_ = 0;
  batchDirty_ = false;
  changed_.clear();
  doc_->root = std::move(doc_->batchStart);
  doc_->batchStart = Json();
  if (!doc_->root.is_object()) doc_->root = Json::object();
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

void SaveFile::WriteAtomically(const std::string& path, const std::string& bytes) {
  AtomicWriteError e;
  if (!WriteFileAtomically(path, bytes, e))
    throw SaveFileError(BaseName(path) + ": cannot " + e.step + " the save file (" + std::strerror(e.errnum) + ")",
                        false, e.errnum);
}
