// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the privilege checkers (PrivilegeCheckerImpl, and
// PrivilegeIndexChecker made from the same map) at both detail levels,
// against a plain reference: a requirement is met when the user has an entry
// for its object and every required name is in the set of names held there.
//
// The input's bytes choose a privilege map, a user and a list of
// requirements, from small pools of names so that they meet often (empty
// names, names with "," and held or required lists out of order included).
// For every input:
//  - each level calls the completion exactly once, before AsyncValidate
//    returns;
//  - both levels give the reference's verdict; a refusal is an Unauthorized
//    error, with no failed records and no message at level 0;
//  - at level 1 the failed records are the reference's, in the same order:
//    a requirement whose object or user has no entry as it was received
//    (sharing its list), any other with exactly its missing names in its own
//    order; the refusal's one message names the distinct missing names,
//    ascending and joined by ",".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "authz/method_collection_privilege.h"
#include "authz/privilege_checker_impl.h"
#include "authz/privilege_index_checker.h"
#include "authz/privilege_map.h"
#include "byte_reader.h"
#include "framework/compound_values.h"
#include "framework/list_values.h"
#include "framework/primitive_values.h"
#include "fuzz_check.h"

namespace {

using Zeto::Authz::InfoLevel;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::PrivilegeChecker;
using Zeto::Authz::PrivilegeMap;
using Zeto::Fuzz::ByteReader;

const char* const kObjects[] = {"o1", "o2", "shop.orders.Billing.charge", ""};
const char* const kUsers[] = {"u1", "u2", ""};
const char* const kPrivileges[] = {"A", "B", "C", "a", "", "A,B", "Z"};

std::vector<std::string> Names(ByteReader& reader, std::size_t most) {
  std::vector<std::string> names;
  const std::size_t count = reader.Below(most + 1);
  for (std::size_t i = 0; i < count; ++i) names.push_back(reader.Pick(kPrivileges));
  return names;
}

struct Case {
  PrivilegeMap map;
  std::string user;
  std::vector<MethodCollectionPrivilege> required;
};

Case MakeCase(ByteReader& reader) {
  Case c;
  const std::size_t grants = reader.Below(8);
  for (std::size_t i = 0; i < grants; ++i) {
    const std::string object = reader.Pick(kObjects);
    const std::string user = reader.Pick(kUsers);
    std::vector<std::string>& held = c.map[object][user];
    for (const std::string& name : Names(reader, 4)) held.push_back(name);
  }
  c.user = reader.Pick(kUsers);
  const std::size_t records = reader.Below(6);
  for (std::size_t i = 0; i < records; ++i) {
    const std::string object = reader.Pick(kObjects);
    // Now and then a record without a list: it requires only the entry.
    Zeto::Authz::PrivilegeList list;
    if (reader.Below(8) != 0) list = std::make_shared<std::vector<std::string>>(Names(reader, 4));
    c.required.emplace_back(object, "shop.orders.Billing.charge",
                            i % 2 == 0 ? std::string() : "charge.payment.account", list);
  }
  return c;
}

// What the reference expects at level 1: the failed records (whole ones
// point to their requirement) and the missing names.
struct Expected {
  bool authorized = true;
  std::vector<MethodCollectionPrivilege> failed;
  std::vector<bool> whole;
  std::set<std::string> missing;
};

Expected Reference(const Case& c) {
  Expected expected;
  for (const MethodCollectionPrivilege& record : c.required) {
    const auto object = c.map.find(record.objectId);
    const std::vector<std::string>* entry = nullptr;
    if (object != c.map.end()) {
      const auto user = object->second.find(c.user);
      if (user != object->second.end()) entry = &user->second;
    }
    if (entry == nullptr) {
      expected.failed.push_back(record);
      expected.whole.push_back(true);
      if (record.privileges)
        expected.missing.insert(record.privileges->begin(), record.privileges->end());
      continue;
    }
    const std::set<std::string> held(entry->begin(), entry->end());
    auto names = std::make_shared<std::vector<std::string>>();
    if (record.privileges) {
      for (const std::string& name : *record.privileges) {
        if (held.count(name) == 0) names->push_back(name);
      }
    }
    if (names->empty()) continue;
    expected.missing.insert(names->begin(), names->end());
    expected.failed.emplace_back(record.objectId, record.method, record.path, names);
    expected.whole.push_back(false);
  }
  expected.authorized = expected.failed.empty();
  return expected;
}

struct Answer {
  int calls = 0;
  std::shared_ptr<const Zeto::Data::ErrorValue> error;
  PrivilegeChecker::FailedPrivileges failed;
};

Answer Check(const PrivilegeChecker& checker, const Case& c) {
  Answer answer;
  checker.AsyncValidate(c.user, nullptr, c.required,
                        [&answer](const std::shared_ptr<const Zeto::Data::ErrorValue>& error,
                                  const PrivilegeChecker::FailedPrivileges& failed) {
                          ++answer.calls;
                          answer.error = error;
                          answer.failed = failed;
                        });
  FUZZ_CHECK(answer.calls == 1,
             "the completion was called " + std::to_string(answer.calls) + " times");
  if (answer.error) {
    FUZZ_CHECK(answer.error->GetName() == "com.brenex.zeto.std.errors.unauthorized",
               "a refusal is " + answer.error->GetName());
  }
  return answer;
}

// The (id, arguments) of each message of an error value.
std::vector<std::pair<std::string, std::vector<std::string>>> Messages(
    const Zeto::Data::ErrorValue& error) {
  std::vector<std::pair<std::string, std::vector<std::string>>> messages;
  const auto list =
      std::dynamic_pointer_cast<const Zeto::Data::ListValue>(error.GetField("messages"));
  FUZZ_CHECK(list != nullptr, "the error has no message list");
  for (const auto& element : list->GetElements()) {
    const auto message = std::dynamic_pointer_cast<const Zeto::Data::StructValue>(element);
    FUZZ_CHECK(message != nullptr, "a message is not a structure");
    const auto id =
        std::dynamic_pointer_cast<const Zeto::Data::StringValue>(message->GetField("id"));
    const auto args =
        std::dynamic_pointer_cast<const Zeto::Data::ListValueString>(message->GetField("args"));
    FUZZ_CHECK(id && args, "a message without id or arguments");
    messages.emplace_back(id->GetValue(), args->GetElements());
  }
  return messages;
}

// Checks a level-0 and a level-1 checker (of `kind`) against the reference.
void CheckBoth(const PrivilegeChecker& verdictChecker, const PrivilegeChecker& detailedChecker,
               const Case& c, const Expected& expected, const std::string& kind) {
  const Answer verdict = Check(verdictChecker, c);
  FUZZ_CHECK((verdict.error == nullptr) == expected.authorized,
             expected.authorized ? kind + ": level 0 refuses what the reference allows"
                                 : kind + ": level 0 allows what the reference refuses");
  FUZZ_CHECK(verdict.failed == nullptr, kind + ": level 0 reports failed records");
  if (verdict.error)
    FUZZ_CHECK(Messages(*verdict.error).empty(), kind + ": level 0 refuses with messages");

  const Answer detailed = Check(detailedChecker, c);
  FUZZ_CHECK((detailed.error == nullptr) == expected.authorized,
             expected.authorized ? kind + ": level 1 refuses what the reference allows"
                                 : kind + ": level 1 allows what the reference refuses");
  if (expected.authorized) {
    FUZZ_CHECK(detailed.failed == nullptr, "an authorized check reports failed records");
    return;
  }
  FUZZ_CHECK(detailed.failed && detailed.failed->size() == expected.failed.size(),
             kind + ": level 1 reports another number of failed records");
  for (std::size_t i = 0; i < expected.failed.size(); ++i) {
    const MethodCollectionPrivilege& got = (*detailed.failed)[i];
    const MethodCollectionPrivilege& want = expected.failed[i];
    FUZZ_CHECK(got.objectId == want.objectId && got.method == want.method && got.path == want.path,
               "failed record " + std::to_string(i) + " names another requirement");
    if (expected.whole[i]) {
      FUZZ_CHECK(got.privileges == want.privileges,
                 "failed record " + std::to_string(i) + " is not the requirement as received");
    } else {
      FUZZ_CHECK(got.privileges && *got.privileges == *want.privileges,
                 "failed record " + std::to_string(i) + " has other missing names");
    }
  }
  std::string joined;
  for (const std::string& name : expected.missing) {
    if (&name != &*expected.missing.begin()) joined += ",";
    joined += name;
  }
  const auto messages = Messages(*detailed.error);
  FUZZ_CHECK(messages.size() == 1 && messages[0].first == "zeto.authz.error.no.privs" &&
                 messages[0].second == std::vector<std::string>{joined},
             "the refusal does not name the missing privileges " + joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  const Case c = MakeCase(reader);
  const Expected expected = Reference(c);

  CheckBoth(*Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(c.map),
            *Zeto::Authz::PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(c.map), c,
            expected, "PrivilegeCheckerImpl");
  CheckBoth(*Zeto::Authz::PrivilegeIndexChecker<InfoLevel::VerdictOnly>::GetInstance(c.map),
            *Zeto::Authz::PrivilegeIndexChecker<InfoLevel::MissingPrivileges>::GetInstance(c.map),
            c, expected, "PrivilegeIndexChecker");
  return 0;
}
