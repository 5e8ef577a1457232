// SPDX-License-Identifier: Apache-2.0
// Zeto::Message<Tag>: a BaseMessage whose default text comes
// from the catalogue selected by Tag, with its argument filled in by the
// message formatter (messages/format.h).
//
// Each catalogue provides the explicit specialisation of
// Message<Tag>::DefaultMessageForId; code that builds messages of a tag
// includes the header that declares it (for this library's messages:
// <authz/authz_messages.h>).
#ifndef MESSAGES_MESSAGE_H_
#define MESSAGES_MESSAGE_H_

#include <list>
#include <string>
#include <utility>

#include "messages/base_message.h"
#include "messages/format.h"

namespace Zeto {

// Framework message ids. File-local on purpose: every source file that
// includes this header holds its own copy, made when the library is loaded.
// No operation of this library reads them; they are not in its catalogue.
static std::string const kInvalidContentTypeMessageId = "zeto.invalid.content.type";
static std::string const kRequestExceedsMaxSizeMessageId = "zeto.request.exceeds.max.size";
static std::string const kInvalidRequestMessageId = "zeto.invalid.request";

// A message with the given id, default text with the arguments filled in
// (formatting errors are dropped), and each argument's own text.
template <typename... Args>
BaseMessage MakeMessage(std::string const& id, std::string const& defaultMessage, Args&&... args) {
  std::string text = FormatImpl<sizeof...(Args)>::call(defaultMessage, args...);
  std::list<std::string> argumentTexts{FormatImpl<1>::call("{1}", args)...};
  return BaseMessage(id, text, argumentTexts);
}

template <typename Tag>
struct Message : BaseMessage {
  // The catalogue text of id, or the catalogue's text for an unknown id.
  // Defined only as an explicit specialisation, one per catalogue.
  static std::string DefaultMessageForId(std::string const& id);

  // The catalogue text unchanged (placeholders stay), no arguments.
  explicit Message(std::string const& id) : BaseMessage(id, DefaultMessageForId(id), {}) {}

  // MakeMessage(id, DefaultMessageForId(id), argument).
  template <typename Arg>
  Message(std::string const& id, Arg&& argument)
      : BaseMessage(MakeMessage(id, DefaultMessageForId(id), std::forward<Arg>(argument))) {}
};

}  // namespace Zeto
#endif  // MESSAGES_MESSAGE_H_
