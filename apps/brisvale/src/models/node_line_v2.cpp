/*
 * Builds the version-2 line list models from JSON parsed by either nlohmann or simdjson. The
 * readers are templates over the value type, and small overloads for looping, counting and
 * candidates absorb the differences between the two parsers, so both paths give the same fields
 * and defaults. readResponse walks the lines, readLine fills one line and passes its candidates
 * on, and one TextPool travels down the whole walk so that repeated texts can be shared.
 */
#include "models/node_line_v2.h"

#include "platform/core/lenient.h"
#include "platform/core/simd_json.h"
#include "platform/core/simd_lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;
using platform::SimdField;
using platform::SimdValue;
using platform::TextPool;

template <typename Value>
QString text(const Value& map, std::initializer_list<std::string_view> keys, const QString& fallback = {}) {
  // The fallback applies only when readText yields nothing for the field; a text that was read is
  // kept as it is.
  return platform::readText(platform::field(map, keys)).value_or(fallback);
}

// For the texts that repeat from line to line.
template <typename Value>
QString pooledText(const Value& map, std::initializer_list<std::string_view> keys, TextPool& pool,
                   const QString& fallback = {}) {
  return platform::readText(platform::field(map, keys), pool).value_or(fallback);
}

// Calls `read` on each object element of an array, in order, without copying it; other
// elements are skipped, and anything but an array gives nothing.
template <typename Read>
void forEachObject(const Json* array, Read&& read) {
  if (array == nullptr || !array->is_array()) return;
  for (const Json& element : *array) {
    if (element.is_object()) read(element);
  }
}

template <typename Read>
void forEachObject(const SimdField& array, Read&& read) {
  if (!array || !array->is_array()) return;
  for (const SimdValue element : platform::arrayOf(*array)) {
    if (element.is_object()) read(element);
  }
}

// Gives 0 for a missing field or a non-array, so callers can pass the result to reserve without a
// check of their own.
qsizetype sizeOf(const Json* array) { return array != nullptr && array->is_array() ? qsizetype(array->size()) : 0; }

qsizetype sizeOf(const SimdField& array) {
  return array && array->is_array() ? qsizetype(platform::arrayOf(*array).size()) : 0;
}

// readLine is a template and cannot name fromJson or fromSimd itself; overload resolution on the
// value type chooses the matching reader here.
NodeCandidateV2 candidateOf(const Json& json, TextPool& pool) { return NodeCandidateV2::fromJson(json, pool); }
NodeCandidateV2 candidateOf(SimdValue json, TextPool& pool) { return NodeCandidateV2::fromSimd(json, pool); }

// The same reading for nlohmann and simdjson values.
template <typename Value>
NodeLineV2 readLine(const Value& json, TextPool& pool) {
  NodeLineV2 line;
  line.id = text(json, {"id"});
  line.name = text(json, {"name"});
  line.country = pooledText(json, {"country"}, pool);
  line.countryName = pooledText(json, {"country_name", "countryName"}, pool);
  line.region = pooledText(json, {"region"}, pool);
  line.regionName = pooledText(json, {"region_name", "regionName"}, pool);
  line.tags = platform::readTags(platform::field(json, "tags"), pool);
  line.clientNotice = pooledText(json, {"client_notice", "clientNotice"}, pool);
  line.status = pooledText(json, {"status"}, pool);
  // The fallback is needed although the member has the same default: the assignment overwrites
  // that default, so a line without a readable health would otherwise end up with an empty text.
  line.health = pooledText(json, {"health"}, pool, QStringLiteral("unknown"));
  line.label = pooledText(json, {"label"}, pool);
  line.recommended = platform::readFlag(platform::field(json, "recommended"));
  const auto candidates = platform::field(json, "candidates");
  // An upper bound, since sizeOf counts every element: an array of two objects and a number
  // reserves 3 and appends 2.
  line.candidates.reserve(sizeOf(candidates));
  forEachObject(candidates, [&line, &pool](const auto& c) { line.candidates.append(candidateOf(c, pool)); });
  return line;
}

template <typename Value>
NodeLinesResponse readResponse(const Value& json) {
  NodeLinesResponse response;
  // Declared outside the loop so that all lines and their candidates draw on the same pool; one
  // pool per line would share nothing between lines.
  TextPool pool;
  response.apiVersion = platform::readInt(platform::field(json, {"api_version", "apiVersion"})).value_or(2);
  response.generatedAt = text(json, {"generated_at", "generatedAt"});
  const auto lines = platform::field(json, "lines");
  response.lines.reserve(sizeOf(lines));
  forEachObject(lines, [&response, &pool](const auto& line) { response.lines.append(readLine(line, pool)); });
  return response;
}

}  // namespace

NodeLineV2 NodeLineV2::fromJson(const Json& json) {
  TextPool pool;
  return readLine(json, pool);
}

NodeLineV2 NodeLineV2::fromSimd(SimdValue json) {
  TextPool pool;
  return readLine(json, pool);
}

NodeLinesResponse NodeLinesResponse::fromJson(const Json& json) { return readResponse(json); }

NodeLinesResponse NodeLinesResponse::fromSimd(SimdValue json) { return readResponse(json); }

NodeLinesResponse NodeLinesResponse::fromText(std::string_view text) {
  // The lambda is generic so that it accepts either root type. It returns the finished models
  // rather than the root.
  return platform::readJsonText(text, [](const auto& root) { return readResponse(root); });
}

}  // namespace brisvale
