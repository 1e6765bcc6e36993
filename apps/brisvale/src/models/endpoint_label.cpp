/*
 * Finds a host and a port in free label text by scanning from left to right without a regular
 * expression engine. The two searches are independent, so a port is found even where no host is.
 */
#include "models/endpoint_label.h"

namespace brisvale {
namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Matches four dot-joined groups at `pos`, trying the longest group first like a greedy
// regular expression; returns the end of the match or -1.
qsizetype matchDottedQuad(QStringView s, qsizetype pos, int group) {
  for (int len = 3; len >= 1; --len) {
    if (pos + len > s.size()) continue;
    bool digits = true;
    for (int k = 0; k < len; ++k) digits = digits && isAsciiDigit(s[pos + k]);
    if (!digits) continue;
    const qsizetype end = pos + len;
    if (group == 3) return end;
    if (end < s.size() && s[end] == u'.') {
      const qsizetype found = matchDottedQuad(s, end + 1, group + 1);
      if (found >= 0) return found;
    }
  }
  return -1;
}

}  // namespace

std::optional<QString> endpointLabelHost(QStringView label) {
  for (qsizetype i = 0; i < label.size(); ++i) {
    if (!isAsciiDigit(label[i])) continue;
    const qsizetype end = matchDottedQuad(label, i, 0);
    if (end >= 0) return label.mid(i, end - i).toString();
  }
  return std::nullopt;
}

std::optional<int> endpointLabelPort(QStringView label) {
  for (qsizetype i = 0; i < label.size(); ++i) {
    if (label[i] != u':') continue;
    int value = 0;
    int count = 0;
    // Stopping at five digits keeps the value within 99999: ":123456" gives 12345.
    while (count < 5 && i + 1 + count < label.size() && isAsciiDigit(label[i + 1 + count])) {
      value = value * 10 + (label[i + 1 + count].unicode() - u'0');
      ++count;
    }
    // Too few digits only rule out this colon: "a:1:443" gives 443.
    if (count >= 2) return value;
  }
  return std::nullopt;
}

}  // namespace brisvale
