#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// Texts that repeat from record to record of one document (a country, a status, a region),
// converted once: a repeat shares the first one's data instead of a new buffer. The keys view
// the document's bytes, so a pool must not outlive the document it reads.
class TextPool {
 public:
  // Distinct texts kept at most; past it a text is converted without being kept.
  static constexpr std::size_t kMaxTexts = 1024;

  QString text(std::string_view utf8);

  std::size_t size() const noexcept { return count_; }

 private:
  struct Slot {
    std::string_view utf8;  // empty: a free slot
    std::uint64_t hash = 0;
    QString text;
  };

  void grow();

  // Open addressing, at most half full; a power of two in size.
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace platform
