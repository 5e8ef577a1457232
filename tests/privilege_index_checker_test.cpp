// SPDX-License-Identifier: Apache-2.0
// PrivilegeIndexChecker against PrivilegeCheckerImpl made from the same map,
// over random maps (lists unsorted, with repeated names, empty lists,
// objects without users) and random requirements (objects and users that
// are missing, names that nobody holds, lists out of order, repeated or
// absent): the same decisions, the same refusals and, at the detailed
// level, the same failed records at each level.
#include "authz/privilege_index_checker.h"

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/privilege_checker_impl.h"
#include "framework/list_values.h"
#include "framework/primitive_values.h"

namespace {

using Zeto::Authz::InfoLevel;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::PrivilegeChecker;
using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeIndexChecker;
using Zeto::Authz::PrivilegeMap;

// Everything one AsyncValidate call delivered, as text.
struct Delivered {
  int calls = 0;
  bool authorized = false;
  std::string error;                // its name and messages
  std::vector<std::string> failed;  // "object|method|path|names", or "<null>"
  std::vector<bool> sharesList;     // a failed record shares the required list

  // The vectors compare element by element, so the failed records must also arrive in the same
  // order, and the call count takes part, so a callback that runs twice makes two results differ.
  bool operator==(const Delivered& other) const {
    return calls == other.calls && authorized == other.authorized && error == other.error &&
           failed == other.failed && sharesList == other.sharesList;
  }
};

// Joins the error's name and its messages with spaces. The cast gives null both when the field is
// absent and when it holds something other than a list, and the marker text then keeps that case
// distinct from an empty list, which adds nothing to the name.
std::string MessagesOf(const Zeto::Data::ErrorValue& error) {
  std::string text = error.GetName();
  const auto list =
      std::dynamic_pointer_cast<const Zeto::Data::ListValue>(error.GetField("messages"));
  if (!list) return text + " <no messages>";
  for (const auto& element : list->GetElements()) text += " " + element->ToString();
  return text;
}

// Nothing here waits, and the lambda writes to a local by reference, so the callback must have run
// before AsyncValidate returns. A checker that answers later would leave calls at 0 in the
// returned copy.
Delivered Validate(const PrivilegeChecker& checker, const std::string& user,
                   const std::vector<MethodCollectionPrivilege>& records) {
  Delivered delivered;
  checker.AsyncValidate(user, nullptr, records,
                        [&](const std::shared_ptr<const Zeto::Data::ErrorValue>& error,
                            const PrivilegeChecker::FailedPrivileges& failed) {
                          ++delivered.calls;
                          // Either argument alone means a refusal: an error without a failed list,
                          // or a failed list without an error, both leave this false.
                          delivered.authorized = !error && !failed;
                          if (error) delivered.error = MessagesOf(*error);
                          if (!failed) return;
                          for (const MethodCollectionPrivilege& record : *failed) {
                            // Each name is followed by a comma so that similar lists stay apart: a
                            // null list gives "<null>", an empty one gives "", and a list holding
                            // one empty name gives ",".
                            std::string names = "<null>";
                            if (record.privileges) {
                              names.clear();
                              for (const std::string& name : *record.privileges)
                                names += name + ",";
                            }
                            delivered.failed.push_back(record.objectId + "|" + record.method + "|" +
                                                       record.path + "|" + names);
                            bool shares = false;
                            for (const MethodCollectionPrivilege& given : records) {
                              // This compares the pointers, not the names: a list copied with
                              // equal contents does not count as shared. A failed record without a
                              // list never counts either, since the given list must be non-null.
                              shares = shares ||
                                       (given.privileges && given.privileges == record.privileges);
                            }
                            delivered.sharesList.push_back(shares);
                          }
                        });
  return delivered;
}

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  // Draws from 0 to n - 1, both included. n must be at least 1, because n - 1 wraps round for 0.
  std::size_t operator()(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
  }

 private:
  std::mt19937 engine_;
};

// The order matters to the callers: Names draws from the first `kinds` entries, so 7 leaves out
// "Z" and 8 lets it in. The set also has an empty name, a pair differing only in case, and "B" as
// the beginning of "B.x".
const char* const kNames[] = {"", "A", "B", "C", "D", "a", "B.x", "Z"};

// Gives 0 to `most` names, each drawn independently, so repeats and unsorted orders come up by
// themselves. `kinds` must be from 1 to 8, the size of kNames.
std::vector<std::string> Names(Random& random, std::size_t most, std::size_t kinds) {
  std::vector<std::string> names(random(most + 1));
  for (std::string& name : names) name = kNames[random(kinds)];
  return names;
}

PrivilegeMap RandomMap(Random& random) {
  PrivilegeMap map;
  const std::size_t objects = random(6);
  for (std::size_t o = 0; o < objects; ++o) {
    // Indexing creates the object even when no user follows, which is how objects without users
    // arise. The same id may be drawn twice; the later round then adds to the same users, and a
    // repeated user has its list replaced.
    auto& users = map["obj-" + std::to_string(random(6))];
    const std::size_t count = random(4);
    for (std::size_t u = 0; u < count; ++u) {
      users["u" + std::to_string(random(5))] = Names(random, 5, 7);  // never "Z"
    }
  }
  return map;
}

std::vector<MethodCollectionPrivilege> RandomRecords(Random& random) {
  std::vector<MethodCollectionPrivilege> records;
  const std::size_t count = random(5);
  for (std::size_t r = 0; r < count; ++r) {
    Zeto::Authz::PrivilegeList list;
    // About one record in ten keeps a null list, which is a different case from an empty one.
    // Drawing from all 8 kinds brings in "Z", a name that RandomMap gives to nobody.
    if (random(10) != 0) list = std::make_shared<std::vector<std::string>>(Names(random, 4, 8));
    // Objects run from obj-0 to obj-6 while RandomMap stops at obj-5, so obj-6 is missing from
    // every map. The method name carries the record's position, which makes a reordered failed
    // list visible.
    records.emplace_back("obj-" + std::to_string(random(7)), "pkg.I.m" + std::to_string(r),
                         random(2) == 0 ? "" : "m.arg", list);
  }
  return records;
}

// Compares 300 maps with 30 requests each, 9000 cases per level. A failed ASSERT leaves only this
// function, so the first difference ends this level and the test goes on with the next.
template <InfoLevel L>
void CompareOnRandomMaps(unsigned seed) {
  Random random(seed);
  for (int m = 0; m < 300; ++m) {
    const PrivilegeMap map = RandomMap(random);
    const auto impl = PrivilegeCheckerImpl<L>::GetInstance(map);
    const auto index = PrivilegeIndexChecker<L>::GetInstance(map);
    for (int c = 0; c < 30; ++c) {
      // RandomMap names users u0 to u4, so u5 is unknown to both checkers.
      const std::string user = "u" + std::to_string(random(6));
      const auto records = RandomRecords(random);
      const Delivered expected = Validate(*impl, user, records);
      const Delivered got = Validate(*index, user, records);
      // Checked apart from the comparison below, which would also pass if both checkers called
      // back twice or not at all.
      ASSERT_EQ(1, got.calls);
      ASSERT_TRUE(expected == got)
          << "map " << m << ", case " << c << ", user " << user << ": refusal '" << expected.error
          << "' vs '" << got.error << "'";
    }
  }
}

TEST(PrivilegeIndexCheckerTest, DecidesAsTheMapCheckerAtEachLevel) {
  CompareOnRandomMaps<InfoLevel::VerdictOnly>(7);
  CompareOnRandomMaps<InfoLevel::MissingPrivileges>(11);
}

TEST(PrivilegeIndexCheckerTest, KeepsEachNameOnceInSortedSpans) {
  const PrivilegeMap map{{"obj", {{"u", {"C", "A", "C", "B", "A"}}, {"v", {}}}}, {"bare", {}}};
  const auto checker = PrivilegeIndexChecker<InfoLevel::VerdictOnly>::GetInstance(map);
  const Zeto::Authz::PrivilegeIndex& index = checker->GetIndex();
  EXPECT_EQ(2u, index.Objects());
  EXPECT_EQ(2u, index.Users());
  // Of the five names listed for "u", three are distinct, and "v" adds none. "bare" still counts
  // as an object above, though it has no users.
  EXPECT_EQ(3u, index.Grants());
  Zeto::Authz::PrivilegeIndex::Held held{};
  ASSERT_TRUE(index.FindHeld("obj", index.FindUser("u"), held));
  std::vector<std::string> names;
  for (const auto* id = held.begin; id != held.end; ++id) names.emplace_back(index.Name(*id));
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), names);
  // A user listed with no names is found and has an empty span, whereas a user not listed under
  // the object is not found, even when another object knows that user, as with "bare" and "u"
  // below.
  ASSERT_TRUE(index.FindHeld("obj", index.FindUser("v"), held));
  EXPECT_EQ(held.begin, held.end);
  EXPECT_FALSE(index.FindHeld("bare", index.FindUser("u"), held));
  EXPECT_FALSE(index.FindHeld("obj", index.FindUser("w"), held));
  EXPECT_FALSE(index.FindHeld("none", index.FindUser("u"), held));
}

}  // namespace
