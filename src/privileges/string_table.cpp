// SPDX-License-Identifier: Apache-2.0
#include "authz/internal/string_table.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace Zeto {
namespace Authz {
namespace Detail {

namespace {

// Stores each distinct text once and gives it an id, counting up from 0 in order of insertion. A
// text lives in one shared character buffer as a record of four 32-bit words (id, length, two
// words for the caller) followed by its characters. Lookups hash the text and walk an
// open-addressing slot array, where a slot packs the high half of the hash with the record's
// offset plus one, and zero means empty. Add grows the slots before it probes, and Truncate drops
// the newest texts and rebuilds the slots.
constexpr std::uint64_t kLowHalf = 0xffffffffu;

}  // namespace

std::uint64_t StringTable::Hash(std::string_view text) {
  const std::uint64_t hash = std::hash<std::string_view>()(text);
  // The low half stays as it was and picks the first slot; the high half becomes high xor low.
  return hash ^ (hash << 32);  // the high half tells slots apart
}

std::uint32_t StringTable::Word(std::size_t at) const {
  std::uint32_t word;
  std::memcpy(&word, characters_.data() + at, sizeof word);
  return word;
}

std::size_t StringTable::Probe(std::string_view text, std::uint64_t hash, std::size_t& slot) const {
  const std::size_t mask = slots_.size() - 1;
  // Ends only at a match or an empty slot, so the array must never be full. On a miss, slot is
  // left at the empty place where Add may write.
  for (slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = slots_[slot];
    if (entry == 0) return kNoText;
    if ((entry & ~kLowHalf) != (hash & ~kLowHalf)) continue;
    const std::size_t at = static_cast<std::size_t>((entry & kLowHalf) - 1);
    if (TextAt(at) == text) return at;
  }
}

std::size_t StringTable::Locate(std::string_view text) const {
  if (slots_.empty()) return kNoText;
  std::size_t slot;
  return Probe(text, Hash(text), slot);
}

StringTable::Id StringTable::Find(std::string_view text) const {
  const std::size_t at = Locate(text);
  return at == kNoText ? kNone : Word(at);
}

const std::uint32_t* StringTable::FindWords(std::string_view text) const {
  const std::size_t at = Locate(text);
  if (at == kNoText) return nullptr;
  // Points into the character buffer, so an Add that reallocates it leaves the pointer dangling.
  return reinterpret_cast<const std::uint32_t*>(characters_.data() + at +
                                                2 * sizeof(std::uint32_t));
}

void StringTable::SetWords(Id id, std::uint32_t first, std::uint32_t second) {
  const std::uint32_t words[2] = {first, second};
  std::memcpy(&characters_[offsets_[id] + 2 * sizeof(std::uint32_t)], words, sizeof words);
}

StringTable::Id StringTable::Add(std::string_view text) {
  // Keeps at least half the slots empty: with 16 slots, the ninth text gives 2 * 9 > 16 and
  // doubles them.
  if (2 * (size() + 1) > slots_.size()) {
    if (size() >= kMaxTexts) return kNone;
    Grow();
  }
  const std::uint64_t hash = Hash(text);
  std::size_t slot;
  const std::size_t found = Probe(text, hash, slot);
  if (found != kNoText) return Word(found);
  // Each text starts 4-aligned; the start plus one must fit the low half
  // of a slot.
  const std::size_t at = (characters_.size() + 3) & ~std::size_t{3};
  // The 3 covers the worst alignment padding; nothing has been changed yet when this refuses.
  if (text.size() + kHeader + 3 >= kMaxCharacters - characters_.size()) return kNone;
  const Id id = static_cast<Id>(size());
  const std::uint32_t header[4] = {id, static_cast<std::uint32_t>(text.size()), 0, 0};
  characters_.resize(at);
  characters_.append(reinterpret_cast<const char*>(header), kHeader);
  characters_.append(text.data(), text.size());
  offsets_.push_back(static_cast<std::uint32_t>(at));
  slots_[slot] = (hash & ~kLowHalf) | (std::uint64_t{at} + 1);
  return id;
}

void StringTable::Grow() {
  slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), 0);
  Rehash();
}

void StringTable::Rehash() {
  std::fill(slots_.begin(), slots_.end(), 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint32_t at : offsets_) {
    const std::uint64_t hash = Hash(TextAt(at));
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = (hash & ~kLowHalf) | (std::uint64_t{at} + 1);
  }
}

void StringTable::Truncate(std::size_t count) {
  if (count >= size()) return;
  // Must read the first dropped record's offset before offsets_ shrinks.
  characters_.resize(offsets_[count]);
  offsets_.resize(count);
  // Emptying single slots would cut probe chains that run through them, so everything is placed
  // again.
  Rehash();
}

std::size_t StringTable::MemoryBytes() const {
  return characters_.capacity() + offsets_.capacity() * sizeof(std::uint32_t) +
         slots_.capacity() * sizeof(std::uint64_t);
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
