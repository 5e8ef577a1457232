// SPDX-License-Identifier: Apache-2.0
// The encoding of a call's input as JSON, turned into the framework's values.
//
//   object -> structure        array -> generic list     string -> string
//   integral number -> integer other number -> double    true/false -> boolean
//   null -> unset optional
//
// An object whose only member has a key beginning with "$" makes one of the
// other kinds:
//
//   {"$optional": V}  set optional holding V     {"$secret": "s"}  secret
//   {"$blob": "base64"}  blob                     {"$void": null}   void
//   {"$error": {fields}}  error value
//   {"$strings": [...]} {"$secrets": [...]} {"$longs": [...]}
//   {"$doubles": [...]} {"$booleans": [...]} {"$blobs": [...]}  typed lists
//
// Anything else is refused with a reason that names the place
// ("input.order.ids[2]: "$longs" takes integral numbers, not a string") and
// never quotes a value, so that no secret reaches a message.
#ifndef TOOLS_INPUT_VALUE_H_
#define TOOLS_INPUT_VALUE_H_

#include <memory>
#include <string>

#include "framework/data_value.h"
#include "json_tree.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Converts `json` to a value; `where` names it in errors (for example
// "input"). On failure returns null and sets `error`.
std::shared_ptr<const Data::DataValue> ToInputValue(const JsonNode& json, const std::string& where,
                                                    std::string& error);

// Parses `text` as JSON and converts it, naming the value "input"; a syntax
// error reads "not valid JSON: <reason and place>".
std::shared_ptr<const Data::DataValue> ParseInputValue(const std::string& text, std::string& error);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_INPUT_VALUE_H_
