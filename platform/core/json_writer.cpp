#include "platform/core/json_writer.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape of an ASCII byte that cannot stand for itself, in dumpJson's spelling; writes at
// `to` and returns the end.
char* writeEscape(char* to, unsigned char c) {
  *to++ = '\\';
  switch (c) {
    case '"':
      *to++ = '"';
      break;
    case '\\':
      *to++ = '\\';
      break;
    case '\b':
      *to++ = 'b';
      break;
    case '\f':
      *to++ = 'f';
      break;
    case '\n':
      *to++ = 'n';
      break;
    case '\r':
      *to++ = 'r';
      break;
    case '\t':
      *to++ = 't';
      break;
    default:
      *to++ = 'u';
      *to++ = '0';
      *to++ = '0';
      *to++ = kHex[c >> 4];
      *to++ = kHex[c & 0xF];
      break;
  }
  return to;
}

constexpr bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

constexpr bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `p` (lead byte 0x80 or above), 0 when it is not
// one: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  const std::size_t left = static_cast<std::size_t>(end - p);
  if (lead >= 0xC2 && lead <= 0xDF) {
    return left >= 2 && continuation(p[1]) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
    if (lead == 0xE0 && p[1] < 0xA0) return 0;
    if (lead == 0xED && p[1] > 0x9F) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) return 0;
    if (lead == 0xF0 && p[1] < 0x90) return 0;
    if (lead == 0xF4 && p[1] > 0x8F) return 0;
    return 4;
  }
  return 0;
}

// Appends the escaped body of valid UTF-8; false (with `out` partly written) at the first
// invalid sequence.
bool appendValidBody(std::string& out, std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  const auto* run = p;
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      const std::size_t length = sequenceLength(p, end);
      if (length == 0) return false;
      p += length;
    } else if (needsEscape(c)) {
      out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
      char escape[6];
      out.append(escape, static_cast<std::size_t>(writeEscape(escape, c) - escape));
      run = ++p;
    } else {
      ++p;
    }
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
  return true;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  out.push_back('"');
  if (appendValidBody(out, utf8)) {
    out.push_back('"');
    return;
  }
  // Invalid UTF-8 is rare: leave its replacement to the reference writer.
  out.resize(start);
  out += dumpJson(Json(std::string(utf8)));
}

void appendJsonString(std::string& out, QStringView text) {
  const std::size_t start = out.size();
  const auto n = static_cast<std::size_t>(text.size());
  // At most six bytes per UTF-16 unit (an escaped control character), plus the quotes.
  out.resize(start + 6 * n + 2);
  char* to = out.data() + start;
  *to++ = '"';
  const char16_t* p = text.utf16();
  const char16_t* end = p + n;
  while (p < end) {
    const char16_t c = *p++;
    if (c < 0x80) {
      if (needsEscape(static_cast<unsigned char>(c))) {
        to = writeEscape(to, static_cast<unsigned char>(c));
      } else {
        *to++ = static_cast<char>(c);
      }
    } else if (c < 0x800) {
      *to++ = static_cast<char>(0xC0 | (c >> 6));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
      const char32_t cp = QChar::surrogateToUcs4(c, *p++);
      *to++ = static_cast<char>(0xF0 | (cp >> 18));
      *to++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      const char32_t cp = QChar::isSurrogate(c) ? 0xFFFD : c;
      *to++ = static_cast<char>(0xE0 | (cp >> 12));
      *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  *to++ = '"';
  out.resize(static_cast<std::size_t>(to - out.data()));
}

void appendJsonDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  // The reference writer's own shortest round-trip form ("0.1", "443.0", "1e+20").
  char buffer[64];
  const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendJsonInteger(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void appendJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out.append("null");
      return;
    case Json::value_t::boolean:
      out.append(value.get<bool>() ? "true" : "false");
      return;
    case Json::value_t::number_integer:
      appendJsonInteger(out, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned: {
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>());
      out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
      return;
    }
    case Json::value_t::number_float:
      appendJsonDouble(out, value.get<double>());
      return;
    case Json::value_t::string:
      appendJsonString(out, std::string_view(value.get_ref<const std::string&>()));
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const Json& element : value) {
        if (!first) out.push_back(',');
        first = false;
        appendJson(out, element);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        appendJsonString(out, std::string_view(it.key()));
        out.push_back(':');
        appendJson(out, it.value());
      }
      out.push_back('}');
      return;
    }
    default:
      // Binary and discarded values never come from a parse; the reference writer knows them.
      out += dumpJson(value);
      return;
  }
}

}  // namespace platform
