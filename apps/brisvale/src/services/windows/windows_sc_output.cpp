#include "services/windows/windows_sc_output.h"

#include "platform/core/lenient.h"

namespace brisvale {

bool isWindowsScServiceAbsent(const QString& output) {
  const QString upper = output.toUpper();
  return upper.contains(QLatin1String("DOES NOT EXIST")) || upper.contains(QLatin1String("1060")) ||
         upper.contains(QLatin1String("OPENFAILED"));
}

bool isWindowsScServiceDeletePending(const QString& output) {
  return output.toUpper().contains(QLatin1String("DELETE_PENDING"));
}

namespace {

// The classes of a regular expression without Unicode properties: ASCII only.
constexpr bool isRegexBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
constexpr bool isRegexDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool isRegexWord(char16_t c) {
  return isRegexDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// "STATE" with letter case ignored as a caseless Unicode regular expression does (so the long
// s, U+017F, is an "s").
bool isStateWordAt(QStringView text, qsizetype at) {
  static constexpr char16_t kWord[] = u"state";
  if (text.size() - at < 5) return false;
  for (qsizetype k = 0; k < 5; ++k) {
    const char16_t c = text[at + k].unicode();
    const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (lower != kWord[k] && !(kWord[k] == u's' && c == u'\u017F')) return false;
  }
  return true;
}

template <typename Pred>
qsizetype runEnd(QStringView text, qsizetype at, Pred pred) {
  while (at < text.size() && pred(text[at].unicode())) ++at;
  return at;
}

// The word of the first match of STATE\s+:\s+\d+\s+(\w+), letter case ignored. Every run is
// followed by a unit its class does not hold, so the greedy runs need no backtracking. Works on
// any UTF-16 text, lone surrogates included.
std::optional<QString> firstStateWord(QStringView text) {
  for (qsizetype at = 0; at + 5 <= text.size(); ++at) {
    if (!isStateWordAt(text, at)) continue;
    qsizetype i = at + 5;
    qsizetype next = runEnd(text, i, isRegexBlank);
    if (next == i || next >= text.size() || text[next] != u':') continue;
    i = next + 1;
    const auto run = [&](auto pred) {
      const qsizetype end = runEnd(text, i, pred);
      const bool some = end > i;
      i = end;
      return some;
    };
    if (!run(isRegexBlank) || !run(isRegexDigit) || !run(isRegexBlank)) continue;
    const qsizetype word = i;
    if (!run(isRegexWord)) continue;
    return text.sliced(word, i - word).toString();
  }
  return std::nullopt;
}

}  // namespace

QString parseWindowsScQueryState(const QString& output) {
  if (isWindowsScServiceAbsent(output)) return QStringLiteral("not_installed");
  const QString upper = output.toUpper();
  if (upper.contains(QLatin1String("FAILED")) && upper.contains(QLatin1String("ERROR"))) return QStringLiteral("error");
  const std::optional<QString> word = firstStateWord(output);
  if (!word) return QStringLiteral("unknown");
  return word->toLower();
}

bool isWindowsScStartAccepted(int exitCode, const QString& output) {
  if (exitCode == 0) return true;
  const QString upper = output.toUpper();
  return upper.contains(QLatin1String("1056")) || upper.contains(QLatin1String("ALREADY RUNNING"));
}

bool isWindowsIpcPipeAvailable(const std::optional<platform::Json>& pluginReply) {
  return pluginReply && platform::readFlag(platform::field(*pluginReply, "ok"));
}

}  // namespace brisvale
