#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace brisvale {

// The package's own version information: what the About screen, the report and the ticket
// form show as the installed package.
struct PackageInfo final {
  QString packageName;
  QString version;
  QString buildNumber;
};

// Where the package information is asked. read() may throw when it cannot be obtained.
class PackageInfoSource {
 public:
  virtual ~PackageInfoSource() = default;
  virtual QCoro::Task<PackageInfo> read() = 0;
};

// The production source: the package's name, version and build as fixed at build time.
class BuildPackageInfoSource final : public PackageInfoSource {
 public:
  QCoro::Task<PackageInfo> read() override;
  static PackageInfo fromBuildSettings();
};

// The process-wide source.
PackageInfoSource& packageInfoSource();

}  // namespace brisvale
