#pragma once

#include <memory>
#include <string>

namespace platform {

// A large UTF-8 text for PreferenceStore::setPreparedText, made on any thread. prepare() also
// makes the text's escaped form for a JSON file there, so that the store's write does not.
struct PreparedText {
  std::string utf8;
  // The text as a JSON string ("…" with escapes); null when not made.
  std::shared_ptr<const std::string> escaped;

  static PreparedText prepare(std::string utf8);
};

}  // namespace platform
