/*
 * Maps the build's region text to an enum value; unrecognised text falls back to unknown instead
 * of failing.
 */
#include "utils/client_network_region.h"

#include "config/build_settings.h"
#include "platform/core/text.h"

namespace brisvale {

ClientNetworkRegion parseClientNetworkRegion(QStringView setting) {
  const QString normalised = platform::trimWs(setting).toString().toUpper();
  if (normalised == u"CN") return ClientNetworkRegion::cn;
  if (normalised == u"NON_CN") return ClientNetworkRegion::nonCn;
  return ClientNetworkRegion::unknown;
}

ClientNetworkRegion clientNetworkRegion() {
  // Parsed on the first call and kept for the life of the process.
  static const ClientNetworkRegion region =
      parseClientNetworkRegion(BuildSettings::text(BuildSettings::clientNetworkRegion));
  return region;
}

}  // namespace brisvale
