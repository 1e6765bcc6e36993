/*
 * Handles paths purely as text, with separators and case rules chosen by a style argument, so
 * Windows paths can be worked on under any platform. normalisePath is the base of the comparisons:
 * samePath and isInsideFolder compare normalised forms only, while joinPath and parentFolder leave
 * "." and ".." as they are.
 */
#include "services/windows/windows_paths.h"

namespace brisvale {

namespace {

Qt::CaseSensitivity caseOf(PathStyle style) {
  return style == PathStyle::windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

bool isSeparator(PathStyle style, QChar c) { return c == u'/' || (style == PathStyle::windows && c == u'\\'); }

}  // namespace

QChar pathSeparator(PathStyle style) { return style == PathStyle::windows ? u'\\' : u'/'; }

QString joinPath(PathStyle style, const QString& base, const QStringList& parts) {
  QString out = base;
  for (const QString& part : parts) {
    if (part.isEmpty()) continue;
    if (!out.isEmpty() && !isSeparator(style, out.back())) out += pathSeparator(style);
    // Leading separators of a part are dropped, so "C:\a" and "\b" give "C:\a\b" and a part cannot
    // replace the base.
    qsizetype start = 0;
    while (start < part.size() && isSeparator(style, part[start])) ++start;
    out += part.mid(start);
  }
  return out;
}

QString parentFolder(PathStyle style, const QString& path) {
  qsizetype end = path.size();
  while (end > 0 && isSeparator(style, path[end - 1])) --end;  // a trailing separator
  qsizetype cut = end;
  while (cut > 0 && !isSeparator(style, path[cut - 1])) --cut;
  if (cut == 0) return {};
  // Skips a run of separators: for "/opt//x" cut is 6, keep goes from 5 to 4, and "/opt" remains.
  qsizetype keep = cut - 1;
  while (keep > 0 && isSeparator(style, path[keep - 1])) --keep;
  if (keep == 0) return path.left(1);                                                    // "/x" -> "/"
  if (style == PathStyle::windows && keep == 2 && path[1] == u':') return path.left(3);  // "C:\x" -> "C:\"
  return path.left(keep);
}

QString normalisePath(PathStyle style, const QString& path) {
  const QChar sep = pathSeparator(style);
  QString prefix;
  qsizetype i = 0;
  if (style == PathStyle::windows && path.size() >= 2 && path[1] == u':') {
    prefix = path.left(2);
    i = 2;
  } else if (style == PathStyle::windows && path.size() >= 2 && isSeparator(style, path[0]) &&
             isSeparator(style, path[1])) {
    prefix = QStringLiteral("\\\\");  // UNC
    i = 2;
  }
  // A drive without a following separator ("C:x") stays unrooted; a UNC prefix already carries its
  // separators.
  const bool rooted = !prefix.startsWith(QStringLiteral("\\\\")) && i < path.size() && isSeparator(style, path[i]);
  QStringList segments;
  qsizetype start = i;
  // j runs one past the end so that the last segment is closed as if a separator followed.
  for (qsizetype j = i; j <= path.size(); ++j) {
    if (j < path.size() && !isSeparator(style, path[j])) continue;
    const QString segment = path.mid(start, j - start);
    start = j + 1;
    if (segment.isEmpty() || segment == QLatin1String(".")) continue;
    // "C:\app\bin\..\service" drops "bin" and gives "C:\app\service"; a leading ".." of a relative
    // path has nothing to remove and is kept.
    if (segment == QLatin1String("..") && !segments.isEmpty() && segments.back() != QLatin1String("..")) {
      segments.removeLast();
      continue;
    }
    if (segment == QLatin1String("..") && rooted) continue;  // above the root is the root
    segments.append(segment);
  }
  QString out = prefix;
  if (rooted) out += sep;
  out += segments.join(sep);
  return out;
}

bool samePath(PathStyle style, const QString& a, const QString& b) {
  return normalisePath(style, a).compare(normalisePath(style, b), caseOf(style)) == 0;
}

bool isInsideFolder(PathStyle style, const QString& path, const QString& folder) {
  if (folder.isEmpty()) return false;
  QString prefix = normalisePath(style, folder);
  if (prefix.isEmpty()) return false;
  // The added separator keeps "C:\App2" from counting as inside "C:\App"; a root such as "C:\"
  // already ends in one.
  if (!isSeparator(style, prefix.back())) prefix += pathSeparator(style);
  return normalisePath(style, path).startsWith(prefix, caseOf(style));
}

}  // namespace brisvale
