#pragma once

#include <QtGlobal>

#include <limits>

namespace platform {

// a + b, held at the 64-bit limits instead of overflowing (scores and sums of backend prices).
constexpr qint64 saturatingAdd(qint64 a, qint64 b) noexcept {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

}  // namespace platform
