/*
 * Looks up a text by its UTF-8 bytes in a hash table with linear probing and converts it on the
 * first meeting only, as long as there is room to keep it. Stored hashes spare most byte
 * comparisons and let grow() move entries without reading their keys.
 */
#include "platform/core/text_pool.h"

#include <cstring>
#include <utility>

#include "platform/core/text.h"

namespace platform {

namespace {

// Must be a power of two, because `size - 1` serves as the index mask.
constexpr std::size_t kFirstSlots = 64;

std::uint64_t mix(std::uint64_t h) noexcept {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}

// Eight bytes at a time: the pooled texts are short.
std::uint64_t hashOf(std::string_view bytes) noexcept {
  // The length goes into the start value, so a short tail padded with zeros differs from a text
  // that really ends in zero bytes.
  std::uint64_t h = bytes.size() * 0x9e3779b97f4a7c15ULL;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    h = mix(h ^ word);
  }
  if (at < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, bytes.size() - at);
    h = mix(h ^ word);
  }
  return h;
}

}  // namespace

QString TextPool::text(std::string_view utf8) {
  if (utf8.empty()) return fromUtf8(utf8);  // never kept: an empty key marks a free slot
  if (slots_.empty()) slots_.resize(kFirstSlots);
  const std::uint64_t hash = hashOf(utf8);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  // Ends at a match or a free slot, and with the table at most half full there is a free one.
  while (!slots_[at].utf8.empty()) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && slot.utf8 == utf8) return slot.text;
    at = (at + 1) & mask;
  }
  QString converted = fromUtf8(utf8);
  if (count_ < kMaxTexts) {
    slots_[at] = Slot{utf8, hash, converted};
    // The 33rd text gives 66 > 64 and doubles the table to 128 slots.
    if (++count_ * 2 > slots_.size()) grow();
  }
  return converted;
}

void TextPool::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  for (Slot& slot : old) {
    if (slot.utf8.empty()) continue;
    std::size_t at = slot.hash & mask;
    while (!slots_[at].utf8.empty()) at = (at + 1) & mask;
    slots_[at] = std::move(slot);
  }
}

}  // namespace platform
