/*
 * Converts between QString, UTF-8 and JSON text, and trims or cuts texts by UTF-16 units.
 * forEachCodePoint and encodeUtf8 define the written UTF-8 form for both toUtf8 and equalsUtf8.
 * utf8Length counts that form by a loop of its own, so a change to the treatment of surrogates has
 * to be made in both places. The JSON helpers build on these conversions.
 */
#include "platform/core/text.h"

namespace platform {

// The length is passed along, so zero bytes are kept and the view needs no terminator.
QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

namespace {

// Calls `put` with each code point of the text as toUtf8 writes it: a lone surrogate as U+FFFD.
template <typename Put>
void forEachCodePoint(QStringView text, Put&& put) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      put(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      // The low half was consumed with the high one; visited again, it would be reported as a lone
      // surrogate.
      ++i;
    } else if (QChar::isSurrogate(c)) {
      put(0xFFFD);
    } else {
      put(c);
    }
  }
}

// The UTF-8 bytes of `cp` into `out`; their count.
int encodeUtf8(char32_t cp, char* out) noexcept {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  // Four leading bits, then six and six: U+4E2D becomes E4 B8 AD. Surrogates would fit this range
  // too, so the caller has to replace them first.
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

std::string toUtf8(const QString& text) {
  std::string out;
  // The exact size is known beforehand, so the appends below need no further allocation.
  out.reserve(static_cast<std::size_t>(utf8Length(text)));
  forEachCodePoint(text, [&out](char32_t cp) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(encodeUtf8(cp, bytes)));
  });
  return out;
}

bool equalsUtf8(QStringView text, std::string_view utf8) noexcept {
  // Equal lengths also keep `at` within `utf8` during the walk; beyond its end, compare would
  // throw out of a noexcept function.
  if (static_cast<std::size_t>(utf8Length(text)) != utf8.size()) return false;
  std::size_t at = 0;
  bool same = true;
  forEachCodePoint(text, [&](char32_t cp) {
    char bytes[4];
    const auto n = static_cast<std::size_t>(encodeUtf8(cp, bytes));
    // The walk cannot stop early, but after the first difference the comparison is skipped.
    same = same && utf8.compare(at, n, std::string_view(bytes, n)) == 0;
    at += n;
  });
  return same;
}

qsizetype utf8Length(QStringView text) noexcept {
  qsizetype bytes = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;  // BMP character, or a lone surrogate written as U+FFFD
    }
  }
  return bytes;
}

QString textForm(const Json& value) {
  // A string is taken as it stands, since dumping it would add quotes and escapes.
  if (value.is_string()) {
    return fromUtf8(value.get_ref<const std::string&>());
  }
  return fromUtf8(dumpJson(value));
}

QString textForm(const Json* value) { return value ? textForm(*value) : QStringLiteral("null"); }

Json jsonText(const QString& text) { return Json(toUtf8(text)); }

Json jsonText(const std::optional<QString>& text) { return text ? jsonText(*text) : Json(); }

Json jsonTextList(const QStringList& texts) {
  Json array = Json::array();
  for (const QString& text : texts) {
    array.push_back(jsonText(text));
  }
  return array;
}

bool isWs(char16_t c) noexcept {
  if (c <= 0x20) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  }
  // Everything from U+0021 to U+009F is settled here, U+0085 included, before the rarer characters
  // are compared.
  if (c < 0xA0) {
    return false;
  }
  switch (c) {
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

QStringView trimWs(QStringView text) noexcept {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isWs(text[begin].unicode())) {
    ++begin;
  }
  // In a text of nothing but whitespace, `begin` has already reached `end`, so this loop does not
  // run and the result is empty.
  while (end > begin && isWs(text[end - 1].unicode())) {
    --end;
  }
  return text.sliced(begin, end - begin);
}

QString trimWs(const QString& text) {
  const QStringView trimmed = trimWs(QStringView(text));
  if (trimmed.size() == text.size()) {
    return text;  // shares the data
  }
  return trimmed.toString();
}

bool isBlank(QStringView text) noexcept { return trimWs(text).isEmpty(); }

QString cutWithEllipsis(const QString& text, qsizetype maxUnits) {
  if (maxUnits < 1) return {};
  if (text.size() <= maxUnits) return text;
  // One unit is set aside for the ellipsis, so a limit of 1 leaves the ellipsis alone. The text is
  // longer than `maxUnits` here, which keeps index `keep` in range.
  qsizetype keep = maxUnits - 1;
  // The unit before the cut opens a pair whose second half would be cut off.
  if (keep > 0 && QChar::isHighSurrogate(text.at(keep - 1).unicode()) &&
      QChar::isLowSurrogate(text.at(keep).unicode())) {
    --keep;
  }
  return text.left(keep) + QChar(0x2026);
}

}  // namespace platform
