// SPDX-License-Identifier: Apache-2.0
// FindMember is the member lookup of the metadata loader: the first member
// whose name equals the given name wins, so a repeated key counts only with
// its first occurrence. Names compare as NUL-terminated texts, as the loader
// reads every key and string of a metadata document.
#ifndef AUTHZ_METADATA_FIND_MEMBER_H_
#define AUTHZ_METADATA_FIND_MEMBER_H_

#include <cstring>

#include <rapidjson/document.h>

namespace Zeto {
namespace Authz {
namespace Metadata {

// The first member of `object` named `name`, or `object.MemberEnd()`.
// \pre object.IsObject(): the loader tests the type before every lookup.
// \note Linear in the number of members.
// Deliberate (see doc/design.md): names compare as NUL-terminated texts.
inline rapidjson::Value::ConstMemberIterator FindMember(const rapidjson::Value& object,
                                                        const char* name) {
  rapidjson::Value::ConstMemberIterator member = object.MemberBegin();
  const rapidjson::Value::ConstMemberIterator end = object.MemberEnd();
  for (; member != end; ++member) {
    if (std::strcmp(member->name.GetString(), name) == 0) break;
  }
  return member;
}

// The "component" member of a section, or, without one, its "product"
// member; `section.MemberEnd()` when it has neither.
// \pre section.IsObject().
inline rapidjson::Value::ConstMemberIterator FindComponent(const rapidjson::Value& section) {
  const rapidjson::Value::ConstMemberIterator component = FindMember(section, "component");
  return component != section.MemberEnd() ? component : FindMember(section, "product");
}

}  // namespace Metadata
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_METADATA_FIND_MEMBER_H_
