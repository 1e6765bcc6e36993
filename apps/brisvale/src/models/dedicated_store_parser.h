#pragma once

#include <QList>

#include "models/dedicated_order.h"
#include "models/dedicated_product.h"
#include "models/dedicated_team.h"
#include "platform/core/json.h"

namespace brisvale {

// The lists of the store's answers: the object elements of the list member, in answer order;
// a missing member or one that is no list gives none. Products need a non-empty code (untrimmed),
// orders and teams an id above 0; the rest are skipped.
struct DedicatedStoreParser final {
  static QList<DedicatedProduct> parseProducts(const platform::Json& body);
  static QList<DedicatedOrder> parseOrders(const platform::Json& body);
  static QList<DedicatedTeam> parseTeams(const platform::Json& body);
  // No body (null) gives order id 0 and an empty status.
  static DedicatedOrderCreateResult parseCreateOrderResult(const platform::Json& body);
};

}  // namespace brisvale
