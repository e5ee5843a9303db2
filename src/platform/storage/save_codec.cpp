/*
 * Converts between JSON values and the types a save stores, and judges whether a whole document
 * reads back. ParseDocument turns raw bytes into a JSON object; DocumentProblem then walks its
 * members, matching "__type" through TypeNameIs and testing "value" with the same AsInt and AsDate
 * that SaveFile's loads use, so the check and those loads accept the same values. Nothing is kept
 * between calls, and bad input comes back as an empty optional or a problem text.
 */
#include "platform/storage/save_codec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/json_depth.h"

namespace save_codec {

bool TypeNameIs(const std::string& name, const char* ours) {
  const std::string_view t(ours);
  if (name == t) return true;
  if (t == TYPE_INT) return name == "System.Int32" || name == "Int32";
  if (t == TYPE_BOOL) return name == "System.Boolean" || name == "Boolean";
  if (t == TYPE_STRING) return name == "System.String" || name == "String";
  if (t == TYPE_DATE) return name == "System.DateTime";
  // Searching backwards from position 0 can only match at the start, so these are prefix tests.
  // The element type is not compared: "List<Other>" passes too, and the records are judged by
  // their content in RecordsRead.
  if (t == TYPE_LIST)
    return name == "List" || name.rfind("List<", 0) == 0 || name.rfind("System.Collections.Generic.List", 0) == 0;
  return false;
}

std::optional<int32_t> AsInt(const Json& v) {
  if (v.is_number_integer()) {
    // The parser holds non-negative integers as unsigned, while an int32_t stored in memory is
    // signed, so both forms occur. Reading 18446744073709551615 as int64_t would wrap to -1 and
    // pass the range test below.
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
    // A whole number written as a float is accepted: 3.0 gives 3, while 3.5 and 2147483648.0 give
    // nothing. The range must be tested before the cast, which is undefined for a value that does
    // not fit.
    if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
        d <= std::numeric_limits<int32_t>::max())
      return int32_t(d);
  }
  return std::nullopt;
}

std::optional<DateTime> AsDate(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto it = v.find("ticks");
  // Unlike AsInt, a float is refused even when whole, so 1000.0 is no tick count.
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

std::optional<float> AsScale(const Json& v) {
  if (v.is_number()) {
    // Beyond a float the value would turn infinite here and come back as NaN after a store.
    const double d = v.get<double>();
    // Negating the comparison refuses NaN as well, since NaN compares false with everything.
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

std::optional<Json> ParseDocument(const std::string& bytes, size_t maxBytes, std::string& problem) {
  // The limits are checked before parsing, so that wide or deep content stays cheap. A NUL would end the
  // parse early and leave what follows unread; nesting beyond any the game writes would recurse deep enough
  // to overflow the stack when copied or written.
  if (bytes.size() > maxBytes) {
    problem = "the content is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  if (bytes.find('\0') != std::string::npos) {
    problem = "the content holds a NUL byte";
    return std::nullopt;
  }
  if (JsonNestingDepth(bytes, MAX_DEPTH) > MAX_DEPTH) {
    problem = "the content is nested too deeply";
    return std::nullopt;
  }
  Json root;
  try {
    // With exceptions off, a syntax error gives a discarded value; the handler below brings any
    // JSON exception still thrown to that same result.
    root = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  } catch (const nlohmann::json::exception&) {
    root = Json(Json::value_t::discarded);
  }
  if (root.is_discarded()) {
    problem = "the content is not JSON";
    return std::nullopt;
  }
  // "[]" and "12" are valid JSON but stop here, because callers look members up by key. An empty
  // object passes.
  if (!root.is_object()) {
    problem = "the content is not a JSON object";
    return std::nullopt;
  }
  return root;
}

namespace {
// An empty list passes, and so does a record with missing or unknown fields: only the four names
// below are tested.
bool RecordsRead(const Json& v) {
  if (!v.is_array()) return false;
  for (const Json& f : v) {
    if (!f.is_object()) return false;
    for (const auto& [name, field] : f.items()) {
      if (name == "born_date" && !AsDate(field)) return false;
      if (name == "fish_type_id" && !AsInt(field)) return false;
      if ((name == "body_scale" || name == "target_body_scale") && !AsScale(field)) return false;
    }
  }
  return true;
}

const char* TypeOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Int: return TYPE_INT;
    case ValueKind::Bool: return TYPE_BOOL;
    case ValueKind::Text: return TYPE_STRING;
    case ValueKind::Date: return TYPE_DATE;
    case ValueKind::RecordList: return TYPE_LIST;
  }
  return "";
}

bool Holds(ValueKind kind, const Json& v) {
  switch (kind) {
    case ValueKind::Int: return AsInt(v).has_value();
    case ValueKind::Bool: return v.is_boolean();
    case ValueKind::Text: return v.is_string();
    case ValueKind::Date: return AsDate(v).has_value();
    case ValueKind::RecordList: return RecordsRead(v);
  }
  return false;
}
}  // namespace

std::optional<std::string> DocumentProblem(const Json& root, const Schema& schema, size_t maxRecords) {
  // Tried for keys the schema does not list. A kind left out here would make such members fail as
  // an unknown type.
  static const ValueKind kinds[] = {ValueKind::Int, ValueKind::Bool, ValueKind::Text, ValueKind::Date,
                                    ValueKind::RecordList};
  for (const auto& [key, entry] : root.items()) {
    // The init-capture is needed because a structured binding cannot be captured by name before
    // C++20.
    const auto bad = [&key = key](const std::string& what) { return "the member \"" + key + "\" " + what; };
    if (!entry.is_object()) return bad("is not a typed value");
    const auto type = entry.find("__type");
    const auto v = entry.find("value");
    if (type == entry.end() || !type->is_string() || v == entry.end()) return bad("is not a typed value");
    const std::string t = type->get<std::string>();
    std::optional<ValueKind> kind;
    // There is no early exit, so if a key is listed twice the last entry decides.
    for (const SchemaEntry& s : schema)
      if (key == s.key) kind = s.kind;
    if (kind && !TypeNameIs(t, TypeOf(*kind))) return bad(std::string("does not hold a ") + TypeOf(*kind));
    if (!kind)
      for (ValueKind k : kinds)
        if (TypeNameIs(t, TypeOf(k))) kind = k;
    if (!kind) return bad("has an unknown type");
    if (!Holds(*kind, *v)) return bad("does not hold a valid " + t);
    if (*kind == ValueKind::RecordList && v->size() > maxRecords)
      return bad("holds " + std::to_string(v->size()) + " records, more than " + std::to_string(maxRecords));
  }
  return std::nullopt;
}

}  // namespace save_codec
