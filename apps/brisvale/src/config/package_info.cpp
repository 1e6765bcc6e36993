/*
 * Serves the name, version and build fixed at build time through one shared source, whose read
 * awaits nothing.
 */
#include "config/package_info.h"

#include "config/build_settings.h"

namespace brisvale {

PackageInfo BuildPackageInfoSource::fromBuildSettings() {
  return PackageInfo{BuildSettings::text(BuildSettings::packageName),
                     BuildSettings::text(BuildSettings::releaseVersion),
                     BuildSettings::text(BuildSettings::buildNumber)};
}

QCoro::Task<PackageInfo> BuildPackageInfoSource::read() { co_return fromBuildSettings(); }

PackageInfoSource& packageInfoSource() {
  // Built on the first call; later calls share it.
  static BuildPackageInfoSource source;
  return source;
}

}  // namespace brisvale
