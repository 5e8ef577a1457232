// SPDX-License-Identifier: Apache-2.0
// An outline of a value that names the kind of every part, so that a reader
// sees how the tool understood an input:
//   struct {items: list [string "a"], card: secret <secret>, n: integer 7}
// Secrets never show their content and blobs only their size.
#ifndef TOOLS_VALUE_OUTLINE_H_
#define TOOLS_VALUE_OUTLINE_H_

#include <string>

#include "framework/data_value.h"

namespace Zeto {
namespace Authz {
namespace Tool {

std::string OutlineValue(const Data::DataValue& value);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_VALUE_OUTLINE_H_
