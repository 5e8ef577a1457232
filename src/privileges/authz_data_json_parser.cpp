// SPDX-License-Identifier: Apache-2.0
#include "authz/authz_data_json_parser.h"

#include <algorithm>
#include <cstddef>
#include <ios>
#include <istream>
#include <iterator>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "authz/internal/sort_held.h"
#include "authz/metadata/find_member.h"
#include "privileges/privilege_document_reader.h"

namespace Zeto {
namespace Authz {

namespace {

// Applies entries to a privilege map that was empty, remembering the lists
// that are out of order. Consecutive entries for the same object (and user)
// reuse the entry found last instead of looking it up again.
class MapSink {
 public:
  // `map` is empty; `bytes` is how much of the document is known to be
  // waiting in the stream (0 when unknown), to size the map's table.
  MapSink(PrivilegeMap& map, std::streamsize bytes) : map_(map) {
    // An entry takes at least 30 characters and most objects have several:
    // a table for one object in 256 characters is rarely too small and
    // never much too large. What waits may also be text after the document,
    // so the table made ahead stays below 8 MiB; it grows as usual beyond.
    constexpr std::streamsize kMostAhead = std::streamsize{1} << 20;
    if (bytes > 0) map_.reserve(static_cast<std::size_t>(std::min(bytes / 256, kMostAhead)));
  }

  void Object(const std::string& objectId) {
    if (users_ != nullptr && objectId == *objectId_) return;
    const auto object = map_.try_emplace(objectId).first;
    objectId_ = &object->first;
    users_ = &object->second;
    list_ = nullptr;
  }
  void User(const std::string& user) {
    if (list_ != nullptr && user == *user_) return;
    const auto entry = users_->try_emplace(user);
    user_ = &entry.first->first;
    list_ = &entry.first->second;
  }
  void Privileges(std::vector<std::string>& names, std::size_t count) {
    if (count == 0) return;
    std::vector<std::string>& list = *list_;
    const std::size_t size = list.size() + count;
    // A new list gets the capacity it needs; a growing one grows as usual.
    if (list.capacity() < size) list.reserve(std::max(size, 2 * list.size()));
    const bool wasOrdered = list.size() <= 1;  // known in order before this entry
    bool ordered = true;
    for (std::size_t i = 0; i < count; ++i) {
      if (!list.empty() && names[i] < list.back()) ordered = false;
      list.push_back(std::move(names[i]));
    }
    // A list is remembered each time an entry puts it out of order, so a
    // list that is not remembered is in order. One that was known to be in
    // order before is remembered there for the first time.
    if (!ordered) (wasOrdered ? unordered_ : unorderedAgain_).push_back(list_);
  }

  // Sorts every list that is out of order.
  void SortLists() {
    for (std::vector<std::string>* list : unordered_) std::sort(list->begin(), list->end());
    std::sort(unorderedAgain_.begin(), unorderedAgain_.end());
    unorderedAgain_.erase(std::unique(unorderedAgain_.begin(), unorderedAgain_.end()),
                          unorderedAgain_.end());
    for (std::vector<std::string>* list : unorderedAgain_) {
      if (!std::is_sorted(list->begin(), list->end())) std::sort(list->begin(), list->end());
    }
  }

 private:
  PrivilegeMap& map_;
  const std::string* objectId_ = nullptr;
  std::unordered_map<std::string, std::vector<std::string>>* users_ = nullptr;
  const std::string* user_ = nullptr;
  std::vector<std::string>* list_ = nullptr;
  std::vector<std::vector<std::string>*> unordered_;       // each list once
  std::vector<std::vector<std::string>*> unorderedAgain_;  // possibly more than once
};

// Moves what `staged` holds into `map`: new objects and lists as they are,
// privileges of lists that `map` already has appended to those.
void Merge(PrivilegeMap& staged, PrivilegeMap& map) {
  while (!staged.empty()) {
    auto object = staged.extract(staged.begin());
    const auto target = map.find(object.key());
    if (target == map.end()) {
      map.insert(std::move(object));
      continue;
    }
    auto& users = object.mapped();
    while (!users.empty()) {
      auto user = users.extract(users.begin());
      const auto list = target->second.find(user.key());
      if (list == target->second.end()) {
        target->second.insert(std::move(user));
        continue;
      }
      std::vector<std::string>& held = list->second;
      held.insert(held.end(), std::make_move_iterator(user.mapped().begin()),
                  std::make_move_iterator(user.mapped().end()));
    }
  }
}

// What of the document the stream's buffer holds or knows to be waiting.
std::streamsize WaitingBytes(std::istream& stream) {
  std::streambuf* const buffer = stream.good() ? stream.rdbuf() : nullptr;
  return buffer == nullptr ? 0 : buffer->in_avail();
}

}  // namespace

// The document is read entry by entry, without a document tree. A load into
// an empty map builds the map in place, so that only the lists it put out
// of order need sorting; a load into a map that already holds entries
// builds its entries apart and merges them once the document is known to be
// JSON, then sorts every list of the map, as the loader always did. Either
// way a parse error leaves the map as it was.
bool AuthzDataJsonParser::Load(std::istream& stream, PrivilegeMap& map,
                               std::list<BaseMessage>& messages) {
  const bool fresh = map.empty();
  PrivilegeMap staged;
  MapSink sink(fresh ? map : staged, WaitingBytes(stream));
  const Detail::DocumentOutcome outcome = Detail::ReadPrivilegeDocument(stream, sink, messages);
  if (outcome == Detail::DocumentOutcome::kParseError) {
    if (fresh) map.clear();
    messages.push_back(Message<AuthzTag>("zeto.authz.json.parse"));
    return false;
  }
  if (!fresh) Merge(staged, map);
  if (outcome == Detail::DocumentOutcome::kFailed) return false;
  if (fresh) {
    sink.SortLists();
  } else {
    Detail::SortHeld(map);
  }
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
