// This header is internal, not API: a helper of the public headers that may change in any release.
// SPDX-License-Identifier: Apache-2.0
// Utf8SequenceLength tells how long the well-formed UTF-8 sequence at the
// start of a text is, so that the writers of texts (the decision log, the
// tool's reports and printed lines) keep well-formed UTF-8 and treat every
// other byte on its own.
#ifndef AUTHZ_INTERNAL_UTF8_H_
#define AUTHZ_INTERNAL_UTF8_H_

#include <cstddef>

namespace Zeto {
namespace Authz {
namespace Detail {

// 1 for an ASCII byte, 2 to 4 for a well-formed sequence of that many bytes,
// 0 when none starts at `text` (a stray continuation byte, a sequence cut
// short by `size`, an overlong form, a surrogate or a code point beyond
// U+10FFFF). `size` is the number of bytes from `text` on; 0 gives 0.
inline std::size_t Utf8SequenceLength(const char* text, std::size_t size) {
  if (size == 0) return 0;
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // overlong below U+0800
    if (lead == 0xed) high = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // overlong below U+10000
    if (lead == 0xf4) high = 0x8f;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (size < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_INTERNAL_UTF8_H_
