/*
 * Turns the store's JSON answers into records. The three list readers share one template: it
 * parses each object element first, then a test given by the caller decides whether the record
 * stays. The answer to a new order is a single object and bypasses the template.
 */
#include "models/dedicated_store_parser.h"

#include "platform/core/lenient.h"

namespace brisvale {

using platform::Json;

namespace {

template <typename T, typename Keep>
QList<T> parseList(const Json& body, std::string_view key, Keep keep) {
  QList<T> out;
  for (const Json& element : platform::readObjectList(platform::field(platform::objectOrEmpty(body), key))) {
    // The test sees the parsed record, not the JSON, so an id that reads as 0 drops the element.
    T record = T::fromJson(element);
    if (keep(record)) out.append(std::move(record));
  }
  return out;
}

}  // namespace

QList<DedicatedProduct> DedicatedStoreParser::parseProducts(const Json& body) {
  return parseList<DedicatedProduct>(body, "products", [](const auto& p) { return !p.productCode.isEmpty(); });
}

QList<DedicatedOrder> DedicatedStoreParser::parseOrders(const Json& body) {
  return parseList<DedicatedOrder>(body, "orders", [](const auto& o) { return o.orderId > 0; });
}

QList<DedicatedTeam> DedicatedStoreParser::parseTeams(const Json& body) {
  return parseList<DedicatedTeam>(body, "teams", [](const auto& t) { return t.teamId > 0; });
}

DedicatedOrderCreateResult DedicatedStoreParser::parseCreateOrderResult(const Json& body) {
  if (body.is_null()) return {};
  return DedicatedOrderCreateResult::fromJson(body);
}

}  // namespace brisvale
