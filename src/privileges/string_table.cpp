// SPDX-License-Identifier: Apache-2.0
#include "authz/internal/string_table.h"

#include <algorithm>
#include <functional>

namespace Zeto {
namespace Authz {
namespace Detail {

namespace {

constexpr std::uint64_t kIdMask = 0xffffffffu;

std::uint64_t Slot(std::uint64_t hash, StringTable::Id id) {
  return (hash & ~kIdMask) | (std::uint64_t{id} + 1);
}

}  // namespace

std::uint64_t StringTable::Hash(std::string_view text) {
  // The high half tells slots apart; a hash whose high half is zero still
  // makes a slot that is not empty, through the number in the low half.
  const std::uint64_t hash = std::hash<std::string_view>()(text);
  return hash ^ (hash << 32);
}

StringTable::Id StringTable::Find(std::string_view text) const {
  if (slots_.empty()) return kNone;
  const std::uint64_t hash = Hash(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return kNone;
    if ((slot & ~kIdMask) == (hash & ~kIdMask)) {
      const Id id = static_cast<Id>((slot & kIdMask) - 1);
      if ((*this)[id] == text) return id;
    }
  }
}

StringTable::Id StringTable::Add(std::string_view text) {
  if (2 * (size() + 1) > slots_.size()) {
    if (size() >= kMaxTexts) return kNone;
    Grow();
  }
  const std::uint64_t hash = Hash(text);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  for (;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) break;
    if ((slot & ~kIdMask) == (hash & ~kIdMask)) {
      const Id id = static_cast<Id>((slot & kIdMask) - 1);
      if ((*this)[id] == text) return id;
    }
  }
  if (text.size() > kMaxCharacters - characters_.size()) return kNone;
  const Id id = static_cast<Id>(size());
  characters_.append(text.data(), text.size());
  offsets_.push_back(static_cast<std::uint32_t>(characters_.size()));
  slots_[i] = Slot(hash, id);
  return id;
}

void StringTable::Grow() {
  std::vector<std::uint64_t> slots(slots_.empty() ? 16 : 2 * slots_.size(), 0);
  const std::size_t mask = slots.size() - 1;
  for (Id id = 0; id < size(); ++id) {
    const std::uint64_t hash = Hash((*this)[id]);
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = Slot(hash, id);
  }
  slots_.swap(slots);
}

void StringTable::Truncate(std::size_t count) {
  if (count >= size()) return;
  characters_.resize(offsets_[count]);
  offsets_.resize(count + 1);
  std::fill(slots_.begin(), slots_.end(), 0);
  const std::size_t mask = slots_.size() - 1;
  for (Id id = 0; id < size(); ++id) {
    const std::uint64_t hash = Hash((*this)[id]);
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = Slot(hash, id);
  }
}

std::size_t StringTable::MemoryBytes() const {
  return characters_.capacity() + offsets_.capacity() * sizeof(std::uint32_t) +
         slots_.capacity() * sizeof(std::uint64_t);
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
