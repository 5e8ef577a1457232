// SPDX-License-Identifier: Apache-2.0
#include "authz/authz_data_json_parser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include <rapidjson/reader.h>

#include "authz/internal/sort_held.h"
#include "authz/metadata/find_member.h"
#include "json/istream_reader.h"

namespace Zeto {
namespace Authz {

namespace {

// Stop after the root value (text after it stays in the stream), and parse
// with an explicit stack so that deep nesting cannot exhaust the call stack.
// Deliberate (see doc/design.md): parsing is iterative (deep nesting).
constexpr unsigned kParseFlags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

}  // namespace

bool AuthzDataJsonParser::Load(std::istream& stream, PrivilegeMap& map,
                               std::list<BaseMessage>& messages) {
  rapidjson::Document document;
  Detail::IStreamReader reader(stream);
  document.ParseStream<kParseFlags>(reader);
  if (document.HasParseError()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.parse"));
    return false;
  }
  if (!document.IsArray()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.not.array", "Root object"));
    return false;
  }
  if (!ParseList(document, map, messages)) return false;
  Detail::SortHeld(map);
  return true;
}

bool AuthzDataJsonParser::Load(std::istream& stream, PrivilegeMap& map) {
  std::list<BaseMessage> messages;
  return Load(stream, map, messages);
}

// The privilege document looks members up as the metadata loader does.
rapidjson::Value::ConstMemberIterator FindMember(const rapidjson::Value& object, const char* name) {
  return Metadata::FindMember(object, name);
}

std::string GetString(const rapidjson::Value& value) {
  if (!value.IsString()) return std::string();
  return std::string(value.GetString(), value.GetStringLength());
}

bool ParseList(const rapidjson::Value& list, PrivilegeMap& map, std::list<BaseMessage>& messages) {
  if (!list.IsArray()) {
    messages.push_back(Message<AuthzTag>("zeto.authz.json.not.array", "Root object"));
    return false;
  }
  unsigned int position = 0;
  for (const rapidjson::Value& entry : list.GetArray()) {
    ++position;
    if (!entry.IsObject()) {
      messages.push_back(Message<AuthzTag>("zeto.authz.json.not.object.in.list", position));
      return false;
    }
    if (!ParseAuthzObject(entry, map, messages)) {
      messages.push_back(Message<AuthzTag>("zeto.authz.json.parse.item", position));
      return false;
    }
  }
  return true;
}

bool ParseAuthzObject(const rapidjson::Value& entry, PrivilegeMap& map,
                      std::list<BaseMessage>& messages) {
  std::string objectId;
  if (!ParseObject(entry, "obj", objectId, messages)) return false;
  auto& users = map[std::move(objectId)];
  std::string user;
  if (!ParseObject(entry, "user", user, messages)) return false;
  std::vector<std::string>& privileges = users[std::move(user)];
  return ParsePrivs(entry, "privs", std::back_inserter(privileges), messages);
}

}  // namespace Authz
}  // namespace Zeto
