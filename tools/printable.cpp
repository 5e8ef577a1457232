// SPDX-License-Identifier: Apache-2.0
#include "printable.h"

#include <cstddef>

#include "authz/internal/utf8.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Makes text fit for one output line in a single pass: control bytes and bytes outside well-formed
// UTF-8 become visible escapes, and the rest is copied.
std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      result += "\\n";
    } else if (c == '\t') {
      result += "\\t";
    } else if (c == '\r') {
      result += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      result += "\\x";
      // The high four bits give the first digit and the low four the second, so 0x1b becomes \x1b.
      result += kHex[byte >> 4];
      result += kHex[byte & 0xf];
    } else if (byte < 0x80) {
      result += c;
    } else if (const std::size_t length =
                   Detail::Utf8SequenceLength(text.data() + i, text.size() - i)) {
      result.append(text, i, length);
      // The loop's own increment adds the last step.
      i += length - 1;
    } else {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 0xf];
    }
  }
  return result;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
