#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/plan_info.h"
#include "platform/core/json.h"

namespace brisvale {

// Reads the answer of "/api/store/products" into the public plans.
class StoreProductsParser final {
 public:
  // The plans in answer order; "products" missing or not a list gives none, elements that are
  // not objects and dropped products are skipped. Never fails.
  static QList<PlanInfo> toPlanList(const platform::Json& body);

 private:
  // One product, or absent when it is dropped: an empty or forbidden code, or "is_available"
  // the value false.
  static std::optional<PlanInfo> _toPlanInfo(const platform::Json& product);
  // Always "$": every store price is in US cents.
  static QString _currencySymbol(const QString& currency);
  // Codes that are never sold as public plans, compared in lower case: "trial",
  // "velmora_free", "velmora_vip", anything containing "velmoravip" or ending with "_vip".
  static bool _isForbiddenCatalogCode(const QString& code);
};

}  // namespace brisvale
