// SPDX-License-Identifier: Apache-2.0
#include "report_escape.h"

#include <cstddef>

#include "authz/internal/utf8.h"
#include "printable.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Prepares arbitrary bytes for reports in stricter formats. Malformed UTF-8 is replaced first, and
// both the XML and the quoted-string escapers start from that result, so they can work byte by
// byte and pass multi-byte characters through untouched.
std::string ValidUtf8(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Detail::Utf8SequenceLength(text.data() + i, text.size() - i);
    if (length == 0) {
      // These bytes are U+FFFD in UTF-8. One is written per bad byte, so two stray bytes give two
      // of them.
      result += "\xef\xbf\xbd";
      ++i;
    } else {
      result.append(text, i, length);
      i += length;
    }
  }
  return result;
}

std::string XmlEscape(const std::string& text) {
  std::string result;
  for (const char c : ValidUtf8(text)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '\'':
        result += "&apos;";
        break;
      default:
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7f || c == '\r') {
          // XML 1.0 forbids most control characters even as references, so they appear as visible
          // text such as \x1b. A raw carriage return would be turned into a newline by an XML
          // parser.
          result += Printable(std::string(1, c));
        } else {
          result += c;
        }
    }
  }
  return result;
}

std::string QuotedString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string result = "\"";
  for (const char c : ValidUtf8(text)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\t') {
      result += "\\t";
    } else if (c == '\r') {
      result += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      result += "\\u00";
      result += kHex[byte >> 4];
      result += kHex[byte & 0xf];
    } else {
      result += c;
    }
  }
  return result + "\"";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
