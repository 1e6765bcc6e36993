#pragma once

#include <QString>
#include <QStringList>

namespace brisvale {

// How paths of the installation are written and compared: Windows (either slash, "\" written,
// case-insensitive) or POSIX ("/", case-sensitive). The native style is the build's platform.
enum class PathStyle { windows, posix };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::posix;
#endif

QChar pathSeparator(PathStyle style);
// base, then each part, with one separator between them.
QString joinPath(PathStyle style, const QString& base, const QStringList& parts);
// The folder that holds the path ("" for a bare name).
QString parentFolder(PathStyle style, const QString& path);
// One separator kind, no empty or "." segments, ".." resolved, no trailing separator (a root
// keeps its own). Lexical only: nothing is looked up on disk.
QString normalisePath(PathStyle style, const QString& path);
// The same path once normalised, compared as the style compares (case-insensitive on Windows).
bool samePath(PathStyle style, const QString& a, const QString& b);
// path lies inside folder: once both are normalised, it begins with the folder and a separator.
bool isInsideFolder(PathStyle style, const QString& path, const QString& folder);

}  // namespace brisvale
