#pragma once

#include <QString>

namespace brisvale {

// Absolute path of a system command, never looked up on PATH nor taken from the environment:
// Windows: the system folder (GetSystemDirectoryW) and "<name>.exe"; elsewhere: the folder of
// the command stand-ins fixed at build time (BuildSettings::standinBinDir) and "<name>".
QString systemCommandPath(const QString& name);

}  // namespace brisvale
