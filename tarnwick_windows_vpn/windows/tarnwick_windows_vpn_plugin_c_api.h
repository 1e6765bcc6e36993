#pragma once

// The native plug-in library's one export. The runner calls it once at start-up, on the GUI
// thread, after the main window exists and before the application first uses a channel.

#include "platform/embedding/desktop_embedding_c.h"

BRISVALE_DESKTOP_PLUGIN_EXPORT void TarnwickWindowsVpnPluginCApiRegisterWithRegistrar(
    BrisvaleDesktopPluginRegistrarRef registrar);
