/*
 * Converts between JSON text and Json values; the readers share one parse function and the writers
 * share dumpJson. Reading first scans the raw bytes for nesting depth, so text that is too deep is
 * refused before a tree is built from it. Library exceptions then become JsonParseError, which the
 * tryParseJson forms turn into an absent value.
 */
#include "platform/core/json.h"

#include <QLoggingCategory>

namespace platform {

Q_LOGGING_CATEGORY(lcJson, "brisvale.platform.core.json", QtWarningMsg)

namespace {

// Deepest array/object nesting of a text, counted outside strings. For valid JSON this is the
// exact depth; for invalid JSON the parser reports the error anyway.
struct DepthScan {
  int depth = 0;
  std::size_t position = 0;
  bool exceeded = false;
};

DepthScan scanDepth(std::string_view text, int limit) {
  DepthScan scan;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped byte, so the quote in `\"` does not end the string and brackets after
        // it stay uncounted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        // Exactly `limit` levels pass. With limit 2, "[[[" stops at the third bracket: depth 3,
        // position 2.
        if (++scan.depth > limit) {
          scan.exceeded = true;
          scan.position = i;
          return scan;
        }
        break;
      case ']':
      case '}':
        // Stray closers can make this negative; the parser rejects such text at the first of them.
        --scan.depth;
        break;
      default:
        break;
    }
  }
  return scan;
}

}  // namespace

std::string dumpJson(const Json& value, int indent) {
  try {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    // Only allocation failure is left; give a valid JSON text rather than throw.
    qCWarning(lcJson) << "dumpJson failed:" << e.what();
    return "null";
  }
}

QByteArray toJsonBytes(const Json& value, int indent) {
  const std::string text = dumpJson(value, indent);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString jsonToQString(const Json& value, int indent) {
  const std::string text = dumpJson(value, indent);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Json parseJson(std::string_view text) {
  const DepthScan scan = scanDepth(text, kMaxJsonDepth);
  if (scan.exceeded) {
    throw JsonParseError(
        "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(scan.position),
        scan.position);
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw JsonParseError(e.what(), e.byte);
  } catch (const Json::exception& e) {
    // Errors without a byte offset, such as a number too large for a double, report position 0.
    throw JsonParseError(e.what(), 0);
  }
}

Json parseJson(const QByteArray& text) {
  return parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// A null pointer is read as empty text, which is not valid JSON, so it throws JsonParseError.
Json parseJson(const char* text) { return parseJson(text ? std::string_view(text) : std::string_view()); }

Json jsonFromQString(const QString& text) { return parseJson(text.toUtf8()); }

std::optional<Json> tryParseJson(std::string_view text) noexcept {
  try {
    return parseJson(text);
  } catch (const std::exception&) {
    // Running out of memory also ends here, so an absent value does not prove the text malformed.
    return std::nullopt;
  }
}

std::optional<Json> tryParseJson(const QByteArray& text) noexcept {
  return tryParseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

std::optional<Json> tryParseJson(const char* text) noexcept {
  return tryParseJson(text ? std::string_view(text) : std::string_view());
}

}  // namespace platform
