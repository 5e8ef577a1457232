// SPDX-License-Identifier: Apache-2.0
// The checks of one user-privilege document on its own: the shape of every
// entry, members the format does not know, duplicates, and empty grants.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lint/closest_name.h"
#include "lint/lint_context.h"

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

// Walks one parsed user-privilege document and reports findings to the sink, while collecting into
// the shared Grants the objects and privileges the entries mention. Run visits the entries in
// document order, and granted_ carries state from one entry to the next, so a grant repeated later
// can name the entry that made it first. A bad entry or element ends only its own check, and the
// rest of the document is still examined.
class PrivilegeChecker {
 public:
  PrivilegeChecker(LintedDocument& document, FindingSink& sink, Grants& grants)
      : document_(document), tree_(document.tree), sink_(sink), grants_(grants) {}

  void Run() {
    const JsonValue& root = tree_.root();
    if (root.kind != JsonKind::Array) {
      Error(root.offset, "", "json-type",
            std::string("the root of a user-privilege document must be an array, not ") +
                JsonKindName(root.kind) + ": the load fails");
      return;
    }
    // Paths count from 1 while the index counts from 0, so the first entry is built with
    // Element("", 1).
    for (std::size_t i = 0; i < root.elements.size(); ++i) {
      Entry(tree_.at(root.elements[i]), Element("", i + 1));
    }
  }

 private:
  void Error(std::size_t offset, const std::string& path, const char* id, std::string message) {
    sink_.Add(document_, offset, path, id, Severity::Error, std::move(message));
  }
  void Warning(std::size_t offset, const std::string& path, const char* id, std::string message) {
    sink_.Add(document_, offset, path, id, Severity::Warning, std::move(message));
  }
  // The mention keeps the address of the document, not a copy, so the document must outlive the
  // Grants that receive it.
  Mention MentionOf(std::size_t offset, const std::string& path) {
    Mention mention;
    mention.document = &document_;
    mention.offset = offset;
    mention.path = path;
    return mention;
  }

  void Entry(const JsonValue& entry, const std::string& path) {
    if (entry.kind != JsonKind::Object) {
      Error(entry.offset, path, "json-type",
            std::string("an entry must be an object with \"obj\", \"user\" and \"privs\", not ") +
                JsonKindName(entry.kind) + ": the load fails");
      return;
    }
    const std::vector<std::string> known = {"obj", "user", "privs"};
    std::map<std::string, const JsonMember*> seen;
    for (const JsonMember& member : entry.members) {
      const std::string name = LoaderText(member.key);
      const std::string memberPath = Child(path, name);
      // A name close to a known one is an error, as it is probably a misspelling of a member the
      // entry needs; any other unknown name is only a warning.
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        const std::string closest = ClosestName(name, known);
        if (!closest.empty()) {
          Error(member.keyOffset, memberPath, "unknown-member",
                "unknown member " + Quoted(name) + " is ignored (did you mean " + Quoted(closest) +
                    "?)");
        } else {
          Warning(member.keyOffset, memberPath, "unknown-member",
                  "unknown member " + Quoted(name) +
                      " is ignored; an entry has \"obj\", \"user\" and \"privs\"");
        }
        // Unknown names never reach seen, so a repeated one gets this finding each time and no
        // duplicate-member finding.
        continue;
      }
      // emplace leaves the first member in place, so a third copy is also compared with the first,
      // the one the loader reads. With "user": "a" followed by "user": "b" the values differ and
      // the finding is an error, since "b" is lost; two equal values give a warning.
      const auto earlier = seen.emplace(name, &member);
      if (!earlier.second) {
        const bool same = SameJson(tree_, earlier.first->second->value, member.value);
        sink_.Add(document_, member.keyOffset, memberPath, "duplicate-member",
                  same ? Severity::Warning : Severity::Error,
                  "member " + Quoted(name) + " is repeated: the loader reads only the first" +
                      (same ? "; both hold the same value" : ""));
      }
    }
    // Both members are looked up before any return, so one pass reports problems with "obj" and
    // "user" together. Either pointer may be null from here on.
    const JsonMember* obj = Text(entry, path, "obj");
    const JsonMember* user = Text(entry, path, "user");
    const JsonMember* privs = FirstMember(entry, "privs");
    if (privs == nullptr) {
      Error(entry.offset, path, "missing-member", "the entry has no \"privs\": the load fails");
      return;
    }
    const std::string privsPath = Child(path, "privs");
    const JsonValue& list = tree_.at(privs->value);
    if (list.kind != JsonKind::Array) {
      AddWrongType(sink_, document_, list, privsPath, "an array of strings");
      return;
    }
    // An empty list is not a reason to stop: the loop below does nothing, and the object is still
    // recorded at the end.
    if (list.elements.empty()) {
      Warning(list.offset, privsPath, "empty-grant",
              "the entry grants no privilege (an empty \"privs\")");
    }
    std::set<std::string> inEntry;
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
      const JsonValue& element = tree_.at(list.elements[i]);
      const std::string elementPath = Element(privsPath, i + 1);
      if (element.kind != JsonKind::String) {
        AddWrongType(sink_, document_, element, elementPath, "a string");
        continue;
      }
      // Recorded before the duplicate tests and without regard to obj or user, so a privilege
      // named in an otherwise faulty entry is still collected.
      grants_.privileges.emplace(element.text, MentionOf(element.offset, elementPath));
      if (!inEntry.insert(element.text).second) {
        Warning(element.offset, elementPath, "duplicate-grant",
                "privilege " + Quoted(element.text) + " is listed twice in this entry");
        // Skipping here keeps a repeat within the entry from also matching its own first copy in
        // granted_, which would give a second finding for the same element.
        continue;
      }
      // The key needs both texts, so an entry lacking either one takes no part in the comparison
      // across entries.
      if (obj == nullptr || user == nullptr) continue;
      const auto key =
          std::make_tuple(tree_.at(obj->value).text, tree_.at(user->value).text, element.text);
      // The value is the path of the first entry to grant this object, user and privilege. A
      // failed emplace does not replace it, so if entries 1, 2 and 3 repeat a grant, the findings
      // on 2 and 3 both name entry 1.
      const auto granted = granted_.emplace(key, path);
      if (!granted.second) {
        Warning(element.offset, elementPath, "duplicate-grant",
                "privilege " + Quoted(element.text) + " on " + Quoted(tree_.at(obj->value).text) +
                    " is already granted to " + Quoted(tree_.at(user->value).text) + " by entry " +
                    granted.first->second);
      }
    }
    // Reached only when "privs" is an array; a missing or faulty "user" does not prevent the
    // object from being recorded.
    if (obj != nullptr) {
      Grants::Object object;
      object.id = tree_.at(obj->value).text;
      object.mention = MentionOf(tree_.at(obj->value).offset, Child(path, "obj"));
      grants_.objects.push_back(std::move(object));
    }
  }

  // The text member `name` of the entry, or null after a finding.
  const JsonMember* Text(const JsonValue& entry, const std::string& path, const char* name) {
    const JsonMember* member = FirstMember(entry, name);
    if (member == nullptr) {
      Error(entry.offset, path, "missing-member",
            std::string("the entry has no \"") + name + "\": the load fails");
      return nullptr;
    }
    const JsonValue& value = tree_.at(member->value);
    if (value.kind != JsonKind::String) {
      AddWrongType(sink_, document_, value, Child(path, name), "a string");
      return nullptr;
    }
    // A non-null result always refers to a string value, which is why Entry reads its text without
    // testing the kind again.
    return member;
  }

  LintedDocument& document_;
  const JsonTree& tree_;
  FindingSink& sink_;
  Grants& grants_;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> granted_;
};

}  // namespace

void CheckPrivilegeDocument(LintedDocument& document, FindingSink& sink, Grants& grants) {
  // A document that did not parse adds no findings here and leaves grants untouched.
  if (!document.parsed) return;
  PrivilegeChecker(document, sink, grants).Run();
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
