// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the user-privilege document parser, given any text. For
// every input:
//  - nothing is thrown;
//  - a failed load comes with one message for a problem of the whole
//    document, or two (the problem, then the entry it lies in) for a problem
//    inside an entry;
//  - a successful load gives exactly the map that a plain reading of the
//    same document gives (every entry's privileges, under its object and
//    user, sorted), and every list of the map is sorted;
//  - loading the same text into a fresh map gives the same result, messages
//    and map, the overload without messages the same result;
//  - loading it again into the same map succeeds again and holds every grant
//    twice;
//  - the privilege index builder reads it alike: the same result and
//    messages, and after a success an index that holds, for every object and
//    user of the map, exactly the distinct names of the map's list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>

#include "authz/authz_data_json_parser.h"
#include "authz/privilege_index.h"
#include "authz/privilege_index_builder.h"
#include "authz/privilege_map.h"
#include "fuzz_check.h"
#include "message_list.h"

namespace {

using Zeto::BaseMessage;
using Zeto::Authz::AuthzDataJsonParser;
using Zeto::Authz::PrivilegeMap;
using Zeto::Fuzz::Describe;
using Zeto::Fuzz::SameMessages;

bool LoadText(const std::string& text, PrivilegeMap& map, std::list<BaseMessage>& messages) {
  std::istringstream stream(text);
  try {
    return AuthzDataJsonParser::Load(stream, map, messages);
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("Load threw: ") + e.what());
  }
  return false;
}

// The member `name` of `object` as the parser looks it up: the first whose
// name, read as a NUL-terminated text, is `name`.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
    if (std::strcmp(member->name.GetString(), name) == 0) return &member->value;
  }
  return nullptr;
}

std::string Text(const rapidjson::Value& value) {
  return std::string(value.GetString(), value.GetStringLength());
}

// The map of a well-formed document, read plainly; false for any document
// that the format does not accept.
bool ReferenceMap(const std::string& text, PrivilegeMap& map) {
  rapidjson::Document document;
  rapidjson::MemoryStream bytes(text.data(), text.size());
  document.ParseStream<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(bytes);
  if (document.HasParseError() || !document.IsArray()) return false;
  for (const rapidjson::Value& entry : document.GetArray()) {
    if (!entry.IsObject()) return false;
    const rapidjson::Value* object = Member(entry, "obj");
    const rapidjson::Value* user = Member(entry, "user");
    const rapidjson::Value* privs = Member(entry, "privs");
    if (!object || !object->IsString() || !user || !user->IsString() || !privs ||
        !privs->IsArray()) {
      return false;
    }
    std::vector<std::string>& held = map[Text(*object)][Text(*user)];
    for (const rapidjson::Value& priv : privs->GetArray()) {
      if (!priv.IsString()) return false;
      held.push_back(Text(priv));
    }
  }
  for (auto& object : map) {
    for (auto& user : object.second) std::sort(user.second.begin(), user.second.end());
  }
  return true;
}

bool Sorted(const PrivilegeMap& map) {
  for (const auto& object : map) {
    for (const auto& user : object.second) {
      if (!std::is_sorted(user.second.begin(), user.second.end())) return false;
    }
  }
  return true;
}

// The index holds the map's grants: per object and user the distinct names,
// and nothing else.
void CheckIndex(const Zeto::Authz::PrivilegeIndex& index, const PrivilegeMap& map) {
  std::set<std::string> users;
  std::size_t grants = 0;
  for (const auto& object : map) {
    for (const auto& user : object.second) {
      users.insert(user.first);
      const std::set<std::string> names(user.second.begin(), user.second.end());
      grants += names.size();
      const Zeto::Authz::PrivilegeIndex::Id id = index.FindUser(user.first);
      Zeto::Authz::PrivilegeIndex::Held held{nullptr, nullptr};
      FUZZ_CHECK(id != Zeto::Authz::PrivilegeIndex::kNone && index.FindHeld(object.first, id, held),
                 "the index has no entry for a user on an object of the map");
      std::vector<std::string> indexed;
      for (const auto* name = held.begin; name != held.end; ++name) {
        indexed.emplace_back(index.Name(*name));
      }
      FUZZ_CHECK(indexed == std::vector<std::string>(names.begin(), names.end()),
                 "the index holds other names for a user on an object");
    }
  }
  FUZZ_CHECK(
      index.Objects() == map.size() && index.Users() == users.size() && index.Grants() == grants,
      "the index holds other objects, users or grants than the map");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  PrivilegeMap map;
  std::list<BaseMessage> messages;
  const bool loaded = LoadText(text, map, messages);
  PrivilegeMap reference;
  const bool wellFormed = ReferenceMap(text, reference);
  FUZZ_CHECK(loaded == wellFormed, loaded ? "a malformed document loads"
                                          : "a well-formed document fails: " + Describe(messages));
  if (loaded) {
    FUZZ_CHECK(messages.empty(), "a successful load has messages: " + Describe(messages));
    FUZZ_CHECK(map == reference, "the map differs from a plain reading of the document");
    FUZZ_CHECK(Sorted(map), "a list is not sorted after a successful load");
  } else {
    const std::string last = messages.empty() ? std::string() : messages.back().id;
    const bool inEntry = last == "zeto.authz.json.parse.item";
    FUZZ_CHECK(messages.size() == (inEntry ? 2u : 1u),
               "a failed load has these messages: " + Describe(messages));
  }

  PrivilegeMap again;
  std::list<BaseMessage> againMessages;
  FUZZ_CHECK(LoadText(text, again, againMessages) == loaded &&
                 SameMessages(againMessages, messages) && again == map,
             "a second load differs: " + Describe(againMessages));
  {
    PrivilegeMap unused;
    std::istringstream stream(text);
    FUZZ_CHECK(AuthzDataJsonParser::Load(stream, unused) == loaded,
               "the overload without messages gives another result");
  }

  {
    Zeto::Authz::PrivilegeIndexBuilder builder;
    std::list<BaseMessage> indexMessages;
    std::istringstream stream(text);
    FUZZ_CHECK(
        builder.Load(stream, indexMessages) == loaded && SameMessages(indexMessages, messages),
        "the index builder reads otherwise: " + Describe(indexMessages));
    if (loaded) CheckIndex(builder.Build(), map);
  }

  if (loaded) {
    std::list<BaseMessage> twiceMessages;
    FUZZ_CHECK(LoadText(text, again, twiceMessages), "a second load into the same map fails");
    for (const auto& object : map) {
      for (const auto& user : object.second) {
        std::vector<std::string> doubled = user.second;
        doubled.insert(doubled.end(), user.second.begin(), user.second.end());
        std::sort(doubled.begin(), doubled.end());
        FUZZ_CHECK(again[object.first][user.first] == doubled,
                   "loading twice does not hold every grant twice");
      }
    }
  }
  return 0;
}
