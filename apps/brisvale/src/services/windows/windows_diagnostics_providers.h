#pragma once

#include "platform/state/provider.h"

namespace brisvale {

class WindowsAdminBypassDiagnostics;
class WindowsSingleInstanceDiagnostics;

// The bridge's diagnostic records as the screens reach them: the process's own (instance()).
extern const platform::Provider<WindowsAdminBypassDiagnostics*> windowsAdminBypassDiagnosticsProvider;
extern const platform::Provider<WindowsSingleInstanceDiagnostics*> windowsSingleInstanceDiagnosticsProvider;

}  // namespace brisvale
