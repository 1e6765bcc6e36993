#include "models/node_line_v2.h"

#include "platform/core/lenient.h"
#include "platform/core/text.h"

namespace brisvale {
namespace {

using platform::Json;

QString text(const Json& map, std::initializer_list<std::string_view> keys, const QString& fallback = {}) {
  return platform::readText(platform::field(map, keys)).value_or(fallback);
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

qsizetype sizeOf(const Json* array) { return array != nullptr && array->is_array() ? qsizetype(array->size()) : 0; }

}  // namespace

NodeLineV2 NodeLineV2::fromJson(const Json& json) {
  NodeLineV2 line;
  line.id = text(json, {"id"});
  line.name = text(json, {"name"});
  line.country = text(json, {"country"});
  line.countryName = text(json, {"country_name", "countryName"});
  line.region = text(json, {"region"});
  line.regionName = text(json, {"region_name", "regionName"});
  line.tags = platform::readTags(platform::field(json, "tags"));
  line.clientNotice = text(json, {"client_notice", "clientNotice"});
  line.status = text(json, {"status"});
  line.health = text(json, {"health"}, QStringLiteral("unknown"));
  line.label = text(json, {"label"});
  line.recommended = platform::readFlag(platform::field(json, "recommended"));
  const Json* candidates = platform::field(json, "candidates");
  line.candidates.reserve(sizeOf(candidates));
  forEachObject(candidates, [&line](const Json& c) { line.candidates.append(NodeCandidateV2::fromJson(c)); });
  return line;
}

NodeLinesResponse NodeLinesResponse::fromJson(const Json& json) {
  NodeLinesResponse response;
  response.apiVersion = platform::readInt(platform::field(json, {"api_version", "apiVersion"})).value_or(2);
  response.generatedAt = text(json, {"generated_at", "generatedAt"});
  const Json* lines = platform::field(json, "lines");
  response.lines.reserve(sizeOf(lines));
  forEachObject(lines, [&response](const Json& line) { response.lines.append(NodeLineV2::fromJson(line)); });
  return response;
}

}  // namespace brisvale
