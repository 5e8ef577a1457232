// SPDX-License-Identifier: Apache-2.0
#include "base64.h"

#include <cstddef>
#include <cstdint>

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// The 6-bit value of a base64 character, or -1.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

bool DecodeBase64(const std::string& text, std::string& bytes) {
  std::size_t length = text.size();
  if (length % 4 == 0) {
    // Up to two "=" may close a padded text.
    for (int i = 0; i < 2 && length > 0 && text[length - 1] == '='; ++i) --length;
  }
  // One character of a group carries only six bits: never a whole byte.
  if (length % 4 == 1) return false;
  bytes.clear();
  bytes.reserve(length / 4 * 3 + 2);
  uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int sextet = SextetOf(text[i]);
    if (sextet < 0) return false;
    bits = (bits << 6) | static_cast<uint32_t>(sextet);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return true;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
