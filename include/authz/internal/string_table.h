// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// StringTable keeps distinct texts once each, numbered 0, 1, ... in the
// order they were added, in one block of characters with an open-addressing
// table for lookups: a compact set of identifiers for large tables of
// objects, users or privilege names. Each text is stored after its number,
// its length and two words that its owner may set (what it knows of the
// text), so that a lookup reads the table's slot and then one place in the
// block.
#ifndef AUTHZ_INTERNAL_STRING_TABLE_H_
#define AUTHZ_INTERNAL_STRING_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authz/export.h"

namespace Zeto {
namespace Authz {
namespace Detail {

class AUTHZ_EXPORT StringTable {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = ~Id{0};
  // The most texts, and characters over all texts, a table holds.
  static constexpr std::size_t kMaxTexts = kNone - 1;
  static constexpr std::size_t kMaxCharacters = ~std::uint32_t{0};

  std::size_t size() const { return offsets_.size(); }
  bool empty() const { return size() == 0; }

  // The text numbered `id`. \pre id < size().
  std::string_view operator[](Id id) const { return TextAt(offsets_[id]); }

  // The number of `text`, or kNone when the table does not hold it.
  Id Find(std::string_view text) const;

  // The two words set for `text`, or null when the table does not hold it.
  const std::uint32_t* FindWords(std::string_view text) const;

  // Sets the two words of the text numbered `id`. \pre id < size().
  void SetWords(Id id, std::uint32_t first, std::uint32_t second);

  // The number of `text`, adding it when new; kNone (nothing added) when
  // the table is full.
  Id Add(std::string_view text);

  // Keeps only the first `count` texts. \pre count <= size().
  void Truncate(std::size_t count);

  // The bytes the table holds on the heap.
  std::size_t MemoryBytes() const;

 private:
  // Before each text: its number, its length and the two words.
  static constexpr std::size_t kHeader = 4 * sizeof(std::uint32_t);

  static std::uint64_t Hash(std::string_view text);
  // Where `text` starts, or kNoText.
  static constexpr std::size_t kNoText = ~std::size_t{0};
  std::size_t Locate(std::string_view text) const;
  // Where `text`, of hash `hash`, starts, or kNoText; `slot` receives the
  // slot that holds it or the empty one that ended the search.
  // \pre slots_ is not empty.
  std::size_t Probe(std::string_view text, std::uint64_t hash, std::size_t& slot) const;
  std::uint32_t Word(std::size_t at) const;
  std::string_view TextAt(std::size_t at) const {
    return std::string_view(characters_.data() + at + kHeader, Word(at + sizeof(std::uint32_t)));
  }
  void Grow();
  void Rehash();

  // Text i: its number, its length and the two words (4 bytes each, native
  // order, 4-aligned), then its characters, from offsets_[i] on.
  std::string characters_;
  std::vector<std::uint32_t> offsets_;
  // Empty (0), or where a text starts plus one in the low half and the high
  // half of its hash in the high half; the size is a power of two, at most
  // half full.
  std::vector<std::uint64_t> slots_;
};

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_STRING_TABLE_H_
