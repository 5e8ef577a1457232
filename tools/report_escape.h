// SPDX-License-Identifier: Apache-2.0
// Texts made safe for the machine-readable report formats. Texts from the
// documents are not checked for UTF-8 when they load, so every writer passes
// them through ValidUtf8 first.
#ifndef TOOLS_REPORT_ESCAPE_H_
#define TOOLS_REPORT_ESCAPE_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

// `text` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);

// `text` as XML character data or attribute value: valid UTF-8, the five
// special characters as entities, and the control characters that XML 1.0
// does not allow written as Printable escapes ("\x1b").
std::string XmlEscape(const std::string& text);

// `text` as a double-quoted string that both JSON and YAML read back
// unchanged ("a \"b\"\n").
std::string QuotedString(const std::string& text);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_REPORT_ESCAPE_H_
