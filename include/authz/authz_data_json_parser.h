// SPDX-License-Identifier: Apache-2.0
// AuthzDataJsonParser reads the user-privilege document into a PrivilegeMap.
// The document is a JSON array of entries, each an object with the texts
// "obj" (object identifier) and "user" (user name) and the array of texts
// "privs" (privileges granted to that user on that object); other members
// are ignored and, when a name occurs twice, the first occurrence counts.
//
// Entries are applied in document order and append to the lists already in
// the map; after a successful load every list of the map is sorted
// ascending (byte order, duplicates kept). Reading stops at the first
// problem: the call returns false, appends messages naming the problem (and
// the entry it lies in), and the map keeps what was added before it,
// unsorted. Bad input never throws or asserts.
#ifndef AUTHZ_AUTHZ_DATA_JSON_PARSER_H_
#define AUTHZ_AUTHZ_DATA_JSON_PARSER_H_

#include <istream>
#include <list>
#include <string>

#include <rapidjson/document.h>

#include "authz/authz_messages.h"
#include "authz/export.h"
#include "authz/privilege_map.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {

struct AUTHZ_EXPORT AuthzDataJsonParser {
  // Reads one JSON value from `stream` and applies it to `map`. Parsing ends
  // after the root value: text after it is left unread in the stream. A
  // stream that is empty, blank or not good yields "zeto.authz.json.parse".
  static bool Load(std::istream& stream, PrivilegeMap& map, std::list<BaseMessage>& messages);
  // The same, dropping the messages.
  static bool Load(std::istream& stream, PrivilegeMap& map);
};

// The first member of `object` whose name equals `name`, both read as
// NUL-terminated texts (a name "obj\u0000x" counts as "obj"), or MemberEnd().
// `object` must be an object value.
AUTHZ_EXPORT rapidjson::Value::ConstMemberIterator FindMember(const rapidjson::Value& object,
                                                              const char* name);

// The whole text of a string value, NUL characters included; the empty text
// for any other value.
AUTHZ_EXPORT std::string GetString(const rapidjson::Value& value);

namespace Detail {

// The value of member `name` of `entry`; null when `entry` is not an object
// or has no such member.
inline const rapidjson::Value* MemberValue(const rapidjson::Value& entry, const char* name) {
  if (!entry.IsObject()) return nullptr;
  const rapidjson::Value::ConstMemberIterator member = FindMember(entry, name);
  return member == entry.MemberEnd() ? nullptr : &member->value;
}

}  // namespace Detail

// Applies every entry of the root array `list`, stopping at the first that
// is not an object ("zeto.authz.json.not.object.in.list") or fails
// ParseAuthzObject (its messages, then "zeto.authz.json.parse.item"), with
// the entry's position counted from 1. Sorts nothing. A `list` that is not
// an array gives "zeto.authz.json.not.array" for the root.
AUTHZ_EXPORT bool ParseList(const rapidjson::Value& list, PrivilegeMap& map,
                            std::list<BaseMessage>& messages);

// Applies one entry: reads "obj", takes (or makes) the object's entry, reads
// "user", takes (or makes) the user's list and appends "privs" to it.
AUTHZ_EXPORT bool ParseAuthzObject(const rapidjson::Value& entry, PrivilegeMap& map,
                                   std::list<BaseMessage>& messages);

// Stores the text of member `name` of `entry` in `out` (T is assigned a
// std::string). A missing member gives "zeto.authz.json.no.item", one that
// is not a string "zeto.authz.json.not.string"; `out` is then untouched.
template <typename T>
bool ParseObject(const rapidjson::Value& entry, const char* name, T& out,
                 std::list<BaseMessage>& messages) {
  const rapidjson::Value* const member = Detail::MemberValue(entry, name);
  if (member == nullptr) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.no.item", name));
    return false;
  }
  if (!member->IsString()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.not.string", name));
    return false;
  }
  out = GetString(*member);
  return true;
}

// Writes the texts of the array member `name` of `entry` through `out`, in
// array order. A missing member gives "zeto.authz.json.no.item", one that is
// not an array "zeto.authz.json.not.array"; an element that is not a string
// stops the reading with "zeto.authz.json.priv.not.string" and its position
// counted from 1, after the elements before it were written.
template <typename OutputIt>
bool ParsePrivs(const rapidjson::Value& entry, const char* name, OutputIt out,
                std::list<BaseMessage>& messages) {
  const rapidjson::Value* const member = Detail::MemberValue(entry, name);
  if (member == nullptr) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.no.item", name));
    return false;
  }
  if (!member->IsArray()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.not.array", name));
    return false;
  }
  unsigned int position = 0;
  for (const rapidjson::Value& privilege : member->GetArray()) {
    ++position;
    if (!privilege.IsString()) {
      messages.push_back(Message<AuthzTag>("zeto.authz.json.priv.not.string", position));
      return false;
    }
    *out = GetString(privilege);
    ++out;
  }
  return true;
}

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_AUTHZ_DATA_JSON_PARSER_H_
