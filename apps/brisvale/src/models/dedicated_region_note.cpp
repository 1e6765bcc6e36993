/*
 * Builds the order note from a region code, so " cn-gz " becomes "region:CN-GZ".
 */
#include "models/dedicated_region_note.h"

#include "platform/core/text.h"

namespace brisvale {

QString DedicatedRegionNote::encode(const QString& regionCode) {
  const QString code = platform::trimWs(regionCode).toUpper();
  return code.isEmpty() ? QString() : QStringLiteral("region:") + code;
}

}  // namespace brisvale
