#pragma once

#include <QString>

#include "platform/core/json.h"

// Reading rules of the dedicated store's records (shared with DedicatedInstance): integers by
// DedicatedInstance::asInt (absent is 0), texts the text form of any value present (absent or
// null: the default, nothing trimmed), flags true only for the JSON literal true. Keys the
// system does not use are not kept.
namespace brisvale {

// One product on sale (element of "products"). Every store price is in US cents, shown with
// "$" whatever "currency" says.
struct DedicatedProduct {
  QString productCode;  // such as "dedi_team_overseas_3m"
  QString periodLabel;
  qint64 priceCents = 0;
  QString regionScope;    // "domestic" or "overseas"
  QString dedicatedType;  // "team" or "personal"
  qint64 durationDays = 0;
  bool isAvailable = false;
  qint64 trafficQuotaGb = 0;
  qint64 bandwidthLimitMbps = 0;
  qint64 maxDevices = 0;

  static DedicatedProduct fromJson(const platform::Json& object);
  // "$" for every currency code.
  static QString _currencySymbol(const QString& currency);

  // dedicatedType exactly "team".
  bool isTeam() const;

  bool operator==(const DedicatedProduct&) const = default;
};

}  // namespace brisvale
