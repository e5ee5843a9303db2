// SaveFile's whole-file operations (the cloud transfer's read, replace and check of downloaded content), the
// record reader and writer of stored lists, and the helpers its parts share.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/bounded_file.h"
#include "platform/storage/save_file.h"
#include "platform/storage/save_file_detail.h"

using Json = nlohmann::json;
using namespace save_codec;

namespace save_file_detail {
// The part after the last slash: "saves/a.json" gives "a.json", a path with no slash comes back
// whole, and one that ends in a slash gives an empty string.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A missing file leaves `error` and `errnum` as they were, so the caller must pass them in cleared
// to tell "no file" from "refused".
std::optional<Identity> StatFile(const std::string& path, std::string& error, int& errnum) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      errnum = errno;
      error = std::strerror(errnum);
    }
    return std::nullopt;
  }
  // Seconds are widened to 64 bits before the multiplication: 12 s and 5 ns become 12'000'000'005.
  return Identity{st.st_dev,
                  st.st_ino,
                  st.st_mode,
                  st.st_size,
                  int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                  int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}
}  // namespace save_file_detail

// A field of the wrong type throws std::invalid_argument, which the list's reader turns into its error.
int32_t RecordReader::Int(const char* field, int32_t fallback) const {
  // Only an absent field takes the fallback; a present one that AsInt rejects throws, with the
  // field's name as the message.
  const auto it = record_.find(field);
  if (it == record_.end()) return fallback;
  if (const auto v = AsInt(*it)) return *v;
  throw std::invalid_argument(field);
}

DateTime RecordReader::Date(const char* field, DateTime fallback) const {
  const auto it = record_.find(field);
  if (it == record_.end()) return fallback;
  if (const auto v = AsDate(*it)) return *v;
  throw std::invalid_argument(field);
}

float RecordReader::Scale(const char* field, float fallback) const {
  const auto it = record_.find(field);
  if (it == record_.end()) return fallback;
  if (const auto v = AsScale(*it)) return *v;
  throw std::invalid_argument(field);
}

void RecordWriter::Int(const char* field, int32_t v) {
  record_[field] = v;
}
void RecordWriter::Date(const char* field, DateTime v) {
  record_[field] = DateJson(v);
}
void RecordWriter::Scale(const char* field, float v) {
  record_[field] = v;
}

void SaveFile::DeleteFile() {
  // A sealed save returns before Release, so neither the file nor what is held in memory is
  // touched.
  if (sealed_) return;
  Release();
  // A file that is already gone counts as deleted.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
    throw SaveFileError(fileName() + ": cannot delete the save file (" + std::strerror(errno) + ")", false, errno);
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
  Release();  // read again from what was written
  WriteAtomically(path_, bytes);
}

void SaveFile::ReplaceRawKeeping(const std::string& bytes, const std::string& keptPath) {
  // The old content is written aside before the replacement starts, and a failed read throws here,
  // so the current file is then left alone. With no old file, nothing is written to keptPath.
  if (const auto old = ReadRaw()) WriteAtomically(keptPath, *old);
  ReplaceRaw(bytes);
}

// Returns the first problem found, or nullopt for none: parsing comes first, then emptiness, then
// the schema and record limit, which need a parsed root.
std::optional<std::string> SaveFile::ContentProblem(const std::string& bytes, const Schema& schema, size_t maxRecords) {
  std::string problem;
  const auto root = ParseDocument(bytes, SAVE_MAX_BYTES, problem);
  if (!root) return problem;
  if (root->empty()) return "the content holds no value";
  return DocumentProblem(*root, schema, maxRecords);
}

std::optional<double> SaveFile::LastModifiedUnixSeconds() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  // A double near 1.7e9 resolves only about a quarter of a microsecond, so nanoseconds are lost
  // here; StatFile keeps them exact for comparing files.
  return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}
