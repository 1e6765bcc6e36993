#include "services/windows/system_command_path.h"

#include "config/build_settings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace brisvale {

QString systemCommandPath(const QString& name) {
#ifdef _WIN32
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // Without the system folder nothing is run: an empty path is refused by the command runner.
  if (length == 0 || length > MAX_PATH) return {};
  return QString::fromWCharArray(folder, static_cast<qsizetype>(length)) + u'\\' + name + QStringLiteral(".exe");
#else
  const QString folder = BuildSettings::text(BuildSettings::standinBinDir);
  if (folder.isEmpty()) return {};
  return folder + u'/' + name;
#endif
}

}  // namespace brisvale
