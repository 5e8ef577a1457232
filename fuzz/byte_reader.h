// SPDX-License-Identifier: Apache-2.0
// ByteReader turns a fuzz input into the choices of a target that builds its
// own structures (models, maps, requirements): every byte string is a valid
// series of choices, and an input that runs out reads as zeros, so that a
// mutation anywhere still gives a usable case.
#ifndef FUZZ_BYTE_READER_H_
#define FUZZ_BYTE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zeto {
namespace Fuzz {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }

  // The next byte; 0 once the input is used up.
  uint8_t Byte() { return empty() ? 0 : data_[position_++]; }

  bool Bool() { return (Byte() & 1) != 0; }

  // A number in [0, count); count must not be 0.
  std::size_t Below(std::size_t count) { return Byte() % count; }

  // One of the `Count` texts of `pool`.
  template <std::size_t Count>
  const char* Pick(const char* const (&pool)[Count]) {
    return pool[Below(Count)];
  }

  // A text of up to `maxLength` bytes taken as they are.
  std::string Text(std::size_t maxLength) {
    std::string text;
    const std::size_t length = Below(maxLength + 1);
    while (text.size() < length && !empty()) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace Fuzz
}  // namespace Zeto
#endif  // FUZZ_BYTE_READER_H_
