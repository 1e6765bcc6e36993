/*
 * Defines the two providers through which screens reach diagnostics; both return the address of a
 * process-wide instance, so they see the same records as code calling instance(), and neither
 * reads another provider through its Ref.
 */
#include "services/windows/windows_diagnostics_providers.h"

#include "services/windows/windows_admin_bypass_diagnostics.h"
#include "services/windows/windows_single_instance_diagnostics.h"

namespace brisvale {

const platform::Provider<WindowsAdminBypassDiagnostics*> windowsAdminBypassDiagnosticsProvider{
    QStringLiteral("windowsAdminBypassDiagnosticsProvider"),
    [](platform::Ref&) { return &WindowsAdminBypassDiagnostics::instance(); }};

const platform::Provider<WindowsSingleInstanceDiagnostics*> windowsSingleInstanceDiagnosticsProvider{
    QStringLiteral("windowsSingleInstanceDiagnosticsProvider"),
    [](platform::Ref&) { return &WindowsSingleInstanceDiagnostics::instance(); }};

}  // namespace brisvale
