// SPDX-License-Identifier: Apache-2.0
// Decoding of base64 text (the standard alphabet, "+" and "/"), as blobs are
// written in the tool's JSON input.
#ifndef TOOLS_BASE64_H_
#define TOOLS_BASE64_H_

#include <string>

namespace Zeto {
namespace Authz {
namespace Tool {

// Decodes `text` into `bytes`. Padding with "=" is optional, but when present
// it must complete the last group of four; blanks and other characters are
// refused. Returns false (with `bytes` partly written) for text that is not
// base64.
bool DecodeBase64(const std::string& text, std::string& bytes);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_BASE64_H_
