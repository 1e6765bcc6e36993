#pragma once

// Byte strings as lines of hex digits, for the files the wine test and its pipe server share.

#include <cstdio>
#include <string>
#include <vector>

namespace tarnwick_windows_vpn::testing {

inline std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string fromHex(const std::string& hex) {
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return out;
}

// The lines of a file without their line ends; empty when it cannot be read.
inline std::vector<std::string> readLines(const wchar_t* path) {
  std::vector<std::string> lines;
  FILE* f = _wfopen(path, L"rb");
  if (!f) return lines;
  std::string line;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(f);
  return lines;
}

}  // namespace tarnwick_windows_vpn::testing
