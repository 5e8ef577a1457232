// SPDX-License-Identifier: Apache-2.0
// BaseMessage is a localisable message: its id, its default (English) text
// with the arguments already filled in, and the argument texts, so that the
// framework can render it again in another language.
#ifndef MESSAGES_BASE_MESSAGE_H_
#define MESSAGES_BASE_MESSAGE_H_

#include <list>
#include <string>

namespace Zeto {

struct BaseMessage {
  BaseMessage(const std::string& id, const std::string& defaultMessage,
              const std::list<std::string>& args)
      : id(id), defaultMessage(defaultMessage), args(args) {}

  std::string id;
  std::string defaultMessage;
  std::list<std::string> args;
};

}  // namespace Zeto
#endif  // MESSAGES_BASE_MESSAGE_H_
