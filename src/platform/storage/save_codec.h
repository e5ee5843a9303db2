#pragma once
// How the save file writes each stored type, and the check that a whole document reads back: one place for
// the reader, the start-up check and the check of a downloaded backup.
//
//   int, bool, text     a JSON number, true/false, a JSON string
//   date-time           {"ticks": <64-bit tick count>}
//   list of records     [{"<field>": <int, date-time or scale>, ...}, ...]
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"

namespace save_codec {

using Json = nlohmann::json;

// Far deeper than any value the game stores (a list of records is four levels).
inline constexpr int MAX_DEPTH = 64;
inline constexpr const char* TYPE_INT = "int";
inline constexpr const char* TYPE_BOOL = "bool";
inline constexpr const char* TYPE_STRING = "string";
inline constexpr const char* TYPE_DATE = "DateTime";
inline constexpr const char* TYPE_LIST = "List<FishData>";

// What a key of the game holds; a document's member of a listed key must hold exactly that.
enum class ValueKind { Int, Bool, Text, Date, RecordList };
struct SchemaEntry {
  const char* key;
  ValueKind kind;
};
using Schema = std::vector<SchemaEntry>;

// The "__type" texts a reader accepts for each stored type: ours, and the names other writers of the same
// container give them.
bool TypeNameIs(const std::string& name, const char* ours);
std::optional<int32_t> AsInt(const Json& v);
std::optional<DateTime> AsDate(const Json& v);
// A scale. JSON has no NaN or infinity (the writer emits null for them), so null reads back as NaN.
std::optional<float> AsScale(const Json& v);
Json DateJson(DateTime d);

// Parses `bytes` as a save document within the size, NUL and depth limits; nullopt with `problem` set
// when it is not one.
std::optional<Json> ParseDocument(const std::string& bytes, size_t maxBytes, std::string& problem);
// Why `root` would not read back whole: a member that is not a typed value of a known type, a key of
// `schema` holding another kind, or a list longer than `maxRecords`. nullopt when every member reads.
std::optional<std::string> DocumentProblem(const Json& root, const Schema& schema, size_t maxRecords);

}  // namespace save_codec
