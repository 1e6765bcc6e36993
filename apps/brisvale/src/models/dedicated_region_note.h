#pragma once

#include <QString>

namespace brisvale {

// The note that carries a dedicated intent order's region, the only place the order names it.
struct DedicatedRegionNote final {
  // "region:" and the code trimmed and in capitals; a blank code gives the empty text (the
  // order then goes without a note).
  static QString encode(const QString& regionCode);
};

}  // namespace brisvale
