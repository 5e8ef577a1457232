// SPDX-License-Identifier: Apache-2.0
// Message lists in the fuzz targets: compared field by field, and written
// out whole (id, default text and argument texts of every message, in
// order) when a broken property shows them.
#ifndef FUZZ_MESSAGE_LIST_H_
#define FUZZ_MESSAGE_LIST_H_

#include <list>
#include <string>

#include "messages/base_message.h"

namespace Zeto {
namespace Fuzz {

inline std::string Describe(const std::list<BaseMessage>& messages) {
  std::string text;
  for (const BaseMessage& message : messages) {
    text += "[" + message.id + " | " + message.defaultMessage;
    for (const std::string& arg : message.args) text += " | arg " + arg;
    text += "]";
  }
  return text.empty() ? "(no message)" : text;
}

inline bool SameMessages(const std::list<BaseMessage>& a, const std::list<BaseMessage>& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (x->id != y->id || x->defaultMessage != y->defaultMessage || x->args != y->args) {
      return false;
    }
  }
  return true;
}

}  // namespace Fuzz
}  // namespace Zeto
#endif  // FUZZ_MESSAGE_LIST_H_
