// SPDX-License-Identifier: Apache-2.0
// Texts that come from documents or arguments are printed through Printable,
// so that every line the tool writes stays one line.
#ifndef TOOLS_PRINTABLE_H_
#define TOOLS_PRINTABLE_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

// `text` with control characters, DEL and every byte that is not part of
// well-formed UTF-8 written as escapes ("\n", "\t", "\x1b", "\x7f", "\xff");
// well-formed UTF-8 beyond ASCII is kept as it is.
std::string Printable(const std::string& text);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_PRINTABLE_H_
