#include "diagnostics/diagnostic_redaction.h"

#include "platform/core/text.h"

#include <array>
#include <string_view>
#include <utility>

// Each rule is one left-to-right scan over UTF-16 code units that replaces non-overlapping
// matches, leftmost first, as a global regular-expression replace would. A rule that finds
// nothing hands back the (shared) input unchanged.

namespace brisvale {
namespace {

using Units = const char16_t*;

// ECMAScript's \s, the one whitespace definition of the project.
bool isBlank(char16_t c) { return platform::isWs(c); }

constexpr bool isAsciiAlnum(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// [A-Za-z0-9+/=]
constexpr bool isBase64Unit(char16_t c) { return isAsciiAlnum(c) || c == u'+' || c == u'/' || c == u'='; }

// [A-Za-z0-9._~+/=-]
constexpr bool isBearerUnit(char16_t c) {
  return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'~' || c == u'+' || c == u'/' || c == u'=' || c == u'-';
}

// [^\s,}]
bool isHeaderValueUnit(char16_t c) { return !isBlank(c) && c != u',' && c != u'}'; }

// A bare JSON-ish value after a quoted key: up to a blank, ",", "}" or "]".
bool isBareValueUnit(char16_t c) { return isHeaderValueUnit(c) && c != u']'; }

constexpr char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c; }

// `lower` is lower-case ASCII; only ASCII letters are folded, as ECMAScript does for it.
bool startsWithFolded(Units d, qsizetype n, qsizetype at, std::u16string_view lower) {
  if (n - at < qsizetype(lower.size())) {
    return false;
  }
  for (std::size_t k = 0; k < lower.size(); ++k) {
    if (foldAscii(d[at + qsizetype(k)]) != lower[k]) {
      return false;
    }
  }
  return true;
}

qsizetype skipBlanks(Units d, qsizetype n, qsizetype at) {
  while (at < n && isBlank(d[at])) {
    ++at;
  }
  return at;
}

template <typename Pred>
qsizetype skipWhile(Units d, qsizetype n, qsizetype at, Pred pred) {
  while (at < n && pred(d[at])) {
    ++at;
  }
  return at;
}

// Builds the output only once the first match is found.
class Rewriter final {
 public:
  explicit Rewriter(const QString& in) : in_(in) {}

  // Keeps the input up to `from`, drops [from, to) and returns the output to append to.
  QString& cut(qsizetype from, qsizetype to) {
    if (!started_) {
      out_.reserve(in_.size());
      started_ = true;
    }
    out_.append(QStringView(in_).sliced(copied_, from - copied_));
    copied_ = to;
    return out_;
  }

  QString finish() {
    if (!started_) {
      return in_;
    }
    out_.append(QStringView(in_).sliced(copied_));
    return std::move(out_);
  }

 private:
  const QString& in_;
  QString out_;
  qsizetype copied_ = 0;
  bool started_ = false;
};

// Scans `in` from the left. At each position matchAt(d, n, at, out) answers where the scan
// goes on: past a match it replaced through out.cut, past a stretch where none can start, or
// `at` itself when nothing matches there.
template <auto matchAt>
QString replaceMatches(const QString& in) {
  const Units d = QStringView(in).utf16();
  const qsizetype n = in.size();
  Rewriter out(in);
  qsizetype i = 0;
  while (i < n) {
    const qsizetype next = matchAt(d, n, i, out);
    i = next > i ? next : i + 1;
  }
  return out.finish();
}

QStringView units(Units d, qsizetype from, qsizetype to) { return QStringView(d + from, to - from); }

// HTTP authentication schemes; none is a prefix of another.
constexpr std::array<std::u16string_view, 9> kAuthSchemes = {u"basic",     u"bearer", u"digest", u"hoba", u"mutual",
                                                             u"negotiate", u"ntlm",   u"oauth",  u"token"};

// Past "<scheme><blanks>" at `at` when a credential follows it, else `at`.
qsizetype skipAuthScheme(Units d, qsizetype n, qsizetype at) {
  for (std::u16string_view scheme : kAuthSchemes) {
    if (!startsWithFolded(d, n, at, scheme)) {
      continue;
    }
    const qsizetype end = at + qsizetype(scheme.size());
    if (end < n && isBlank(d[end])) {
      const qsizetype credential = skipBlanks(d, n, end);
      if (credential < n && isHeaderValueUnit(d[credential])) {
        return credential;
      }
    }
    return at;
  }
  return at;
}

// 1. Authorization\s*[:=]\s*(?:<scheme>\s+)?[^\s,}]+  (case ignored) -> "auth_header=***"
qsizetype authorizationHeaderAt(Units d, qsizetype n, qsizetype at, Rewriter& out) {
  constexpr std::u16string_view kWord = u"authorization";
  if (foldAscii(d[at]) != u'a' || !startsWithFolded(d, n, at, kWord)) {
    return at;
  }
  const qsizetype separator = skipBlanks(d, n, at + qsizetype(kWord.size()));
  if (separator >= n || (d[separator] != u':' && d[separator] != u'=')) {
    return at;
  }
  const qsizetype value = skipAuthScheme(d, n, skipBlanks(d, n, separator + 1));
  const qsizetype end = skipWhile(d, n, value, isHeaderValueUnit);
  if (end == value) {
    return at;
  }
  out.cut(at, end).append(u"auth_header=***");
  return end;
}

// 2. Bearer\s+[A-Za-z0-9._~+/=-]+  (case ignored) -> "auth_credential=***"
qsizetype bearerCredentialAt(Units d, qsizetype n, qsizetype at, Rewriter& out) {
  constexpr std::u16string_view kWord = u"bearer";
  if (foldAscii(d[at]) != u'b' || !startsWithFolded(d, n, at, kWord)) {
    return at;
  }
  const qsizetype afterWord = at + qsizetype(kWord.size());
  if (afterWord >= n || !isBlank(d[afterWord])) {
    return at;
  }
  const qsizetype start = skipBlanks(d, n, afterWord);
  const qsizetype end = skipWhile(d, n, start, isBearerUnit);
  if (end == start) {
    return at;
  }
  out.cut(at, end).append(u"auth_credential=***");
  return end;
}

// 3. [A-Za-z0-9+/=]{48,} -> "b64[<length>]"; a shorter run is skipped whole.
qsizetype base64RunAt(Units d, qsizetype n, qsizetype at, Rewriter& out) {
  constexpr qsizetype kMinRun = 48;
  const qsizetype end = skipWhile(d, n, at, isBase64Unit);
  if (end - at >= kMinRun) {
    out.cut(at, end).append(u"b64[").append(QString::number(end - at)).append(u']');
  }
  return end;
}

// Names of rule 4, lower case; at most one of them starts at any position.
constexpr std::array<std::u16string_view, 8> kSecretNames = {
    u"private_key", u"client_private_key", u"pre_shared_key", u"privatekey", u"presharedkey",
    u"token",       u"password",           u"secret"};

qsizetype secretNameAt(Units d, qsizetype n, qsizetype at) {
  const char16_t first = foldAscii(d[at]);
  if (first != u'p' && first != u'c' && first != u't' && first != u's') {
    return 0;
  }
  for (std::u16string_view name : kSecretNames) {
    if (name.front() == first && startsWithFolded(d, n, at, name)) {
      return qsizetype(name.size());
    }
  }
  return 0;
}

// Length of a quote at `at`: ", ' or the escaped \" of JSON inside a JSON string; 0 if none.
qsizetype quoteLengthAt(Units d, qsizetype n, qsizetype at) {
  if (at >= n) {
    return 0;
  }
  if (d[at] == u'"' || d[at] == u'\'') {
    return 1;
  }
  if (d[at] == u'\\' && at + 1 < n && d[at + 1] == u'"') {
    return 2;
  }
  return 0;
}

// End of a quoted value whose opening quote (of `quoteLength` units) is at `at`; an
// unterminated value runs to the end of the text.
qsizetype quotedValueEnd(Units d, qsizetype n, qsizetype at, qsizetype quoteLength) {
  if (quoteLength == 2) {
    for (qsizetype e = at + 2; e + 1 < n; ++e) {
      if (d[e] == u'\\' && d[e + 1] == u'"') {
        return e + 2;
      }
    }
    return n;
  }
  const char16_t quote = d[at];
  qsizetype e = at + 1;
  while (e < n) {
    if (d[e] == u'\\') {
      e += 2;
    } else if (d[e] == quote) {
      return e + 1;
    } else {
      ++e;
    }
  }
  return n;
}

// 4. (names)\s*[:=]\s*\S+  (case ignored) -> the text before the separator and "=***";
//    (names)<quote>\s*[:=]\s*<value> -> the same text up to the value, then "***" quoted.
qsizetype secretAssignmentAt(Units d, qsizetype n, qsizetype at, Rewriter& out) {
  const qsizetype nameLength = secretNameAt(d, n, at);
  if (nameLength == 0) {
    return at;
  }
  const qsizetype afterName = at + nameLength;
  const qsizetype separator = skipBlanks(d, n, afterName);
  if (separator < n && (d[separator] == u':' || d[separator] == u'=')) {
    const qsizetype value = skipBlanks(d, n, separator + 1);
    if (value == n) {
      return at;
    }
    const qsizetype end = skipWhile(d, n, value, [](char16_t c) { return !isBlank(c); });
    out.cut(at, end).append(units(d, at, separator)).append(u"=***");
    return end;
  }
  const qsizetype keyQuote = quoteLengthAt(d, n, afterName);
  if (keyQuote == 0) {
    return at;
  }
  const qsizetype colon = skipBlanks(d, n, afterName + keyQuote);
  if (colon >= n || (d[colon] != u':' && d[colon] != u'=')) {
    return at;
  }
  const qsizetype value = skipBlanks(d, n, colon + 1);
  QStringView quote = units(d, afterName, afterName + keyQuote);
  qsizetype end = value;
  if (const qsizetype valueQuote = quoteLengthAt(d, n, value); valueQuote > 0) {
    end = quotedValueEnd(d, n, value, valueQuote);
    quote = units(d, value, value + valueQuote);
  } else {
    end = skipWhile(d, n, value, isBareValueUnit);
  }
  if (end == value) {
    return at;
  }
  out.cut(at, end).append(units(d, at, value)).append(quote).append(u"***").append(quote);
  return end;
}

// 5-8. authorization, bearer, token, password (case ignored, also inside longer words) ->
// auth_header, auth_credential, credential, credential. One pass does all four: the words
// start with different letters, no two can overlap, and no replacement forms another word, so
// this equals applying them one after the other.
struct WordRule {
  std::u16string_view lower;
  std::u16string_view replacement;
};
constexpr std::array<WordRule, 4> kWordRules = {{{u"authorization", u"auth_header"},
                                                 {u"bearer", u"auth_credential"},
                                                 {u"token", u"credential"},
                                                 {u"password", u"credential"}}};

qsizetype wordAt(Units d, qsizetype n, qsizetype at, Rewriter& out) {
  const char16_t first = foldAscii(d[at]);
  if (first != u'a' && first != u'b' && first != u't' && first != u'p') {
    return at;
  }
  for (const WordRule& rule : kWordRules) {
    if (rule.lower.front() == first && startsWithFolded(d, n, at, rule.lower)) {
      const qsizetype end = at + qsizetype(rule.lower.size());
      out.cut(at, end).append(QStringView(rule.replacement.data(), qsizetype(rule.replacement.size())));
      return end;
    }
  }
  return at;
}

// [A-Za-z0-9_-]
constexpr bool isBase64UrlUnit(char16_t c) { return isAsciiAlnum(c) || c == u'_' || c == u'-'; }

// eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+ (case significant) -> "jwt=***". No part
// can hold a ".", so each greedy run is the whole run and there is nothing to backtrack.
qsizetype jwtAt(Units d, qsizetype n, qsizetype at, Rewriter& out) {
  if (n - at < 3 || d[at] != u'e' || d[at + 1] != u'y' || d[at + 2] != u'J') {
    return at;
  }
  const qsizetype firstEnd = skipWhile(d, n, at + 3, isBase64UrlUnit);
  qsizetype end = firstEnd;
  for (int part = 0; part < 2; ++part) {
    if (end == at + 3 || end >= n || d[end] != u'.') {
      // A later "eyJ" inside the first part ends its part at the same place and fails alike.
      return firstEnd;
    }
    const qsizetype next = skipWhile(d, n, end + 1, isBase64UrlUnit);
    if (next == end + 1) {
      return firstEnd;
    }
    end = next;
  }
  out.cut(at, end).append(u"jwt=***");
  return end;
}

}  // namespace

QString redactJwtTokens(const QString& text) { return replaceMatches<jwtAt>(text); }

QString applyDiagnosticRedactionRules(const QString& text) {
  QString s = replaceMatches<authorizationHeaderAt>(text);
  s = replaceMatches<bearerCredentialAt>(s);
  s = replaceMatches<base64RunAt>(s);
  s = replaceMatches<secretAssignmentAt>(s);
  return replaceMatches<wordAt>(s);
}

QString redactDiagnosticLine(const QString& text) {
  QString redacted = applyDiagnosticRedactionRules(text);
  if (redacted.size() <= kRedactedLineCap) {
    return redacted;
  }
  redacted.truncate(kRedactedLineKeep);
  redacted.append(u"\u2026[truncated len=").append(QString::number(text.size())).append(u']');
  return redacted;
}

}  // namespace brisvale
