#include "platform/core/json_writer.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// 0x80 in each byte of `word` that is zero, nothing elsewhere (no carry crosses a byte).
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// 0x80 in each byte of `word` that needsEscape() holds for.
constexpr std::uint64_t escapeBytes(std::uint64_t word) {
  constexpr std::uint64_t kEach = 0x0101010101010101ULL;
  return zeroBytes(word ^ (kEach * '"')) | zeroBytes(word ^ (kEach * '\\')) | zeroBytes(word & (kEach * 0xE0));
}

std::uint64_t wordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Writes `c` at `to`, escaped when it must be, and returns the end.
char* writeByte(char* to, unsigned char c) {
  if (needsEscape(c)) return writeEscape(to, c);
  *to++ = static_cast<char>(c);
  return to;
}

// Appends the escaped body of valid UTF-8; false (with nothing written) when it is not valid.
// Multi-byte sequences never need an escape, so the text is scanned eight bytes at a time and a
// word is written with whole-word stores.
bool appendValidBody(std::string& out, std::string_view utf8) {
  if (!simdjson::validate_utf8(utf8.data(), utf8.size())) return false;
  // Eight escaped control characters, and a whole-word store begun at the last of them.
  constexpr std::size_t kWordMost = 8 * 6 + 8;
  const char* p = utf8.data();
  const char* const end = p + utf8.size();
  std::size_t written = out.size();
  out.resize(written + utf8.size() + utf8.size() / 4 + kWordMost);
  for (; p < end; p += 8) {
    if (out.size() - written < kWordMost) out.resize(out.size() + out.size() / 2 + kWordMost);
    char* to = out.data() + written;
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (left >= 8) {
      const std::uint64_t word = wordAt(p);
      std::uint64_t marked = escapeBytes(word);
      if (marked == 0) {
        std::memcpy(to, &word, sizeof word);
        written += 8;
        continue;
      }
      if constexpr (std::endian::native == std::endian::little) {
        // Whole-word stores: each puts the word's bytes from `from` on at `to`, and the next
        // store or escape overwrites what lies past the bytes it keeps.
        int from = 0;
        while (marked != 0) {
          const int index = std::countr_zero(marked) / 8;
          const std::uint64_t rest = word >> (8 * from);
          std::memcpy(to, &rest, sizeof rest);
          to = writeEscape(to + (index - from), static_cast<unsigned char>(p[index]));
          from = index + 1;
          marked &= marked - 1;
        }
        if (from < 8) {
          const std::uint64_t rest = word >> (8 * from);
          std::memcpy(to, &rest, sizeof rest);
          to += 8 - from;
        }
        written = static_cast<std::size_t>(to - out.data());
        continue;
      }
    }
    const char* const stop = p + std::min<std::size_t>(left, 8);
    for (const char* q = p; q < stop; ++q) to = writeByte(to, static_cast<unsigned char>(*q));
    written = static_cast<std::size_t>(to - out.data());
  }
  out.resize(written);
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
