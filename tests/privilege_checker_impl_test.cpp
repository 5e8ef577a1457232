// SPDX-License-Identifier: Apache-2.0
#include "authz/privilege_checker_impl.h"

#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authz/privilege_index_checker.h"
#include "error_reader.h"

namespace {

using ::testing::ElementsAre;
using TestSupport::ErrorMessages;
using TestSupport::MessageTexts;
using Zeto::Authz::InfoLevel;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::PrivilegeChecker;
using Zeto::Authz::PrivilegeCheckerImpl;
using Zeto::Authz::PrivilegeList;
using Zeto::Authz::PrivilegeMap;

using Names = std::vector<std::string>;

// Checks what the privilege checkers decide and what they report on a refusal. Check makes one
// AsyncValidate call and captures what the callback delivers in a Verdict, and Describe flattens
// the failed records into comparable texts. The typed fixture builds a checker at each information
// level from one map, and its tests run once for the map checker and once for the index checker,
// so both must agree. The last two tests look at PrivilegeCheckerImpl alone, at how it takes over
// its map and orders the lists in it.
PrivilegeList List(Names names) { return std::make_shared<Names>(std::move(names)); }

// Method and path are the same for all records made here, so the expected texts in the tables
// below repeat them and differ in object and names.
MethodCollectionPrivilege Record(const std::string& objectId, Names required) {
  return MethodCollectionPrivilege(objectId, "shop.orders.Billing.charge", "charge.order.account",
                                   List(std::move(required)));
}

// What one AsyncValidate call delivered.
struct Verdict {
  // A count rather than a flag, so that both a callback that never came and one that came twice
  // keep Authorized from being true.
  int calls = 0;
  std::shared_ptr<const Zeto::Data::ErrorValue> error;
  PrivilegeChecker::FailedPrivileges failed;

  bool Authorized() const { return calls == 1 && !error && !failed; }
};

// The callback writes into the local verdict, so it has to run before AsyncValidate returns. A
// checker that called back later would leave calls at 0 here and write to an object that is gone.
Verdict Check(const PrivilegeChecker& checker, const std::string& user,
              const std::vector<MethodCollectionPrivilege>& records) {
  Verdict verdict;
  checker.AsyncValidate(user, std::make_shared<Zeto::Core::AsyncActivation>(), records,
                        [&verdict](const std::shared_ptr<const Zeto::Data::ErrorValue>& error,
                                   const PrivilegeChecker::FailedPrivileges& failed) {
                          ++verdict.calls;
                          verdict.error = error;
                          verdict.failed = failed;
                        });
  return verdict;
}

// The failed records as "object method path: names".
std::vector<std::string> Describe(const PrivilegeChecker::FailedPrivileges& failed) {
  // Neither failed nor a record's privileges may be null here, so callers assert failed first.
  // Each name is preceded by a blank, which makes an empty name visible: the names "" and "Q" give
  // ":  Q" with two blanks.
  std::vector<std::string> out;
  for (const MethodCollectionPrivilege& record : *failed) {
    std::string names;
    for (const std::string& name : *record.privileges) names += " " + name;
    out.push_back(record.objectId + " " + record.method + " " + record.path + ":" + names);
  }
  return out;
}

// The checkers that decide from a map, each made from the same map: the
// map itself, and the compact index of its grants. Every test of the
// fixture runs against both.
struct FromMap {
  // The information level is a template argument of the checker, so it is one here too. Returning
  // the base pointer lets the fixture treat both kinds of checker alike.
  template <InfoLevel L>
  static std::shared_ptr<PrivilegeChecker> Make(const PrivilegeMap& map) {
    return PrivilegeCheckerImpl<L>::GetInstance(map);
  }
};
struct FromIndex {
  template <InfoLevel L>
  static std::shared_ptr<PrivilegeChecker> Make(const PrivilegeMap& map) {
    return Zeto::Authz::PrivilegeIndexChecker<L>::GetInstance(map);
  }
};

// A fresh fixture is made for each test, with both checkers built anew from the map.
template <typename Maker>
class PrivilegeCheckerImplTest : public ::testing::Test {
 protected:
  // The map must stay declared before the two checkers, because members are initialised in
  // declaration order and both are made from it. It includes a user with an empty list and a list
  // that holds B twice, to cover listed users without privileges and repeated grants.
  const PrivilegeMap map{
      {"obj-1", {{"u1", {"A", "B", "C"}}, {"u2", {"A"}}, {"empty", {}}}},
      {"obj-2", {{"u1", {"B", "B", "D"}}, {"u3", {"A", "B", "C"}}}},
  };
  const std::shared_ptr<PrivilegeChecker> verdictOnly =
      Maker::template Make<InfoLevel::VerdictOnly>(map);
  const std::shared_ptr<PrivilegeChecker> detailed =
      Maker::template Make<InfoLevel::MissingPrivileges>(map);
};

using Checkers = ::testing::Types<FromMap, FromIndex>;
struct CheckerName {
  // Any type other than FromMap is given the name FromIndex, so a third entry in Checkers needs a
  // branch of its own here.
  template <typename Maker>
  static std::string GetName(int) {
    return std::is_same<Maker, FromMap>::value ? "FromMap" : "FromIndex";
  }
};
TYPED_TEST_SUITE(PrivilegeCheckerImplTest, Checkers, CheckerName);

// Being listed under the object matters even when nothing is required. An empty or null
// requirement on obj-1 passes for u1, but is refused for u3, who is listed under obj-2 only. With
// no records at all there is nothing to refuse, so even an unknown user passes.
TYPED_TEST(PrivilegeCheckerImplTest, BothLevelsReachTheSameDecisions) {
  const struct {
    const char* name;
    const char* user;
    std::vector<MethodCollectionPrivilege> records;
    bool authorized;
  } cases[] = {
      {"no records, unknown user", "nobody", {}, true},
      {"exactly what is held", "u1", {Record("obj-1", {"A", "B", "C"})}, true},
      {"fewer than held", "u1", {Record("obj-1", {"B"})}, true},
      {"on two objects", "u1", {Record("obj-1", {"A"}), Record("obj-2", {"B", "D"})}, true},
      {"empty requirement, user listed", "u1", {Record("obj-1", {})}, true},
      {"empty requirement, empty held list", "empty", {Record("obj-1", {})}, true},
      {"no list, user listed", "u1", {MethodCollectionPrivilege("obj-1", "m", "", nullptr)}, true},
      // Order and repetition of the required names do not matter.
      {"required out of order", "u1", {Record("obj-1", {"C", "A", "B"})}, true},
      {"required twice, held once", "u1", {Record("obj-1", {"A", "A"})}, true},
      {"required twice, out of order", "u1", {Record("obj-1", {"B", "A", "B"})}, true},
      {"held twice", "u1", {Record("obj-2", {"B", "D"})}, true},
      // Refusals.
      {"unknown object", "u1", {Record("obj-9", {"A"})}, false},
      {"unknown user", "u9", {Record("obj-1", {"A"})}, false},
      {"held on another object only", "u3", {Record("obj-1", {"A"})}, false},
      {"empty requirement, user not listed", "u3", {Record("obj-1", {})}, false},
      {"no list, user not listed",
       "u3",
       {MethodCollectionPrivilege("obj-1", "m", "", nullptr)},
       false},
      {"one name missing", "u2", {Record("obj-1", {"A", "B"})}, false},
      {"name past the last held", "u1", {Record("obj-1", {"A", "Z"})}, false},
      {"name before the first held", "u1", {Record("obj-2", {"A", "B"})}, false},
      {"missing name out of order", "u1", {Record("obj-1", {"C", "X", "A"})}, false},
      {"texts differ in case", "u1", {Record("obj-1", {"a"})}, false},
      {"second record fails", "u1", {Record("obj-1", {"A"}), Record("obj-2", {"C"})}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The members are reached through this-> because the fixture is a template and its base
    // members are not found by plain name in a typed test.
    const Verdict zero = Check(*this->verdictOnly, c.user, c.records);
    const Verdict one = Check(*this->detailed, c.user, c.records);
    EXPECT_EQ(1, zero.calls);
    EXPECT_EQ(1, one.calls);
    EXPECT_EQ(c.authorized, zero.Authorized());
    EXPECT_EQ(c.authorized, one.Authorized());
    // The checks below describe a refusal and do not apply to an authorized case.
    if (c.authorized) continue;
    ASSERT_TRUE(zero.error);
    EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized", zero.error->GetName());
    EXPECT_EQ(std::vector<MessageTexts>{}, ErrorMessages(zero.error));  // level 0 tells no more
    // At the lower level the refusal consists of the error alone; the list of failed records stays
    // null.
    EXPECT_FALSE(zero.failed);
    ASSERT_TRUE(one.error);
    EXPECT_EQ("com.brenex.zeto.std.errors.unauthorized", one.error->GetName());
    ASSERT_TRUE(one.failed);
    // This holds for an empty requirement too: the record itself is reported although it has no
    // missing name to show.
    EXPECT_FALSE(one.failed->empty());
    // One message covers the whole refusal, however many records failed.
    EXPECT_EQ(1u, ErrorMessages(one.error).size());
  }
}

TYPED_TEST(PrivilegeCheckerImplTest, DetailedRefusalNamesWhatIsMissingOnWhichObject) {
  // The user holds P1 on obj-1 and nothing on obj-2. The first record is therefore reduced to the
  // missing P2, while the second keeps its whole requirement, P3.
  const PrivilegeMap example{{"obj-1", {{"user", {"P1"}}}}};
  const auto checker = TypeParam::template Make<InfoLevel::MissingPrivileges>(example);
  const std::vector<MethodCollectionPrivilege> records{
      MethodCollectionPrivilege("obj-1", "pkg.Iface.op", "", List({"P1", "P2"})),
      MethodCollectionPrivilege("obj-2", "pkg.Iface.op", "op.arg", List({"P3"}))};
  const Verdict verdict = Check(*checker, "user", records);
  ASSERT_TRUE(verdict.error);
  ASSERT_TRUE(verdict.failed);
  EXPECT_THAT(Describe(verdict.failed),
              ElementsAre("obj-1 pkg.Iface.op : P2", "obj-2 pkg.Iface.op op.arg: P3"));
  // A record whose object is not found is handed back as it came.
  EXPECT_EQ(records[1].privileges, (*verdict.failed)[1].privileges);
  // The names missing across both records are joined with a comma into one argument, so args holds
  // a single entry "P2,P3" and not two.
  EXPECT_EQ((std::vector<MessageTexts>{{"zeto.authz.error.no.privs",
                                        "The following (P2,P3) privileges are insufficient to user",
                                        {"P2,P3"}}}),
            ErrorMessages(verdict.error));
}

// The two reports order the names differently. The failed records keep the order and repetitions
// of the requirement, while the message argument is sorted, free of duplicates and merged over all
// records: requiring Z, B, Y, A, X while holding A, B and C gives "Z Y X" in the record but
// "X,Y,Z" in the message.
TYPED_TEST(PrivilegeCheckerImplTest, DetailedRefusalKeepsRecordOrderAndListsEachNameOnce) {
  const struct {
    const char* name;
    const char* user;
    std::vector<MethodCollectionPrivilege> records;
    std::vector<std::string> failed;
    std::string argument;
  } cases[] = {
      {"same name missing on two objects",
       "u2",
       {Record("obj-1", {"A", "X"}), Record("obj-2", {"X"})},
       {"obj-1 shop.orders.Billing.charge charge.order.account: X",
        "obj-2 shop.orders.Billing.charge charge.order.account: X"},
       "X"},
      {"missing names in the record's order",
       "u1",
       {Record("obj-1", {"Z", "B", "Y", "A", "X"})},
       {"obj-1 shop.orders.Billing.charge charge.order.account: Z Y X"},
       "X,Y,Z"},
      {"repeated missing name",
       "u1",
       {Record("obj-2", {"E", "B", "E"})},
       {"obj-2 shop.orders.Billing.charge charge.order.account: E E"},
       "E"},
      {"passing records leave no trace",
       "u1",
       {Record("obj-1", {"A"}), Record("obj-9", {"Q", "P"}), Record("obj-2", {"D"})},
       {"obj-9 shop.orders.Billing.charge charge.order.account: Q P"},
       "P,Q"},
      {"an empty name is a name",
       "u1",
       {Record("obj-1", {"", "A", "Q"})},
       {"obj-1 shop.orders.Billing.charge charge.order.account:  Q"},
       ",Q"},
      {"empty requirement without a user entry",
       "u3",
       {Record("obj-1", {})},
       {"obj-1 shop.orders.Billing.charge charge.order.account:"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = Check(*this->detailed, c.user, c.records);
    // Both pointers are dereferenced below, so a null one has to end the test at this point.
    ASSERT_TRUE(verdict.error);
    ASSERT_TRUE(verdict.failed);
    EXPECT_EQ(c.failed, Describe(verdict.failed));
    // With an empty requirement the argument is an empty string, so the text reads "The following
    // () privileges" and args still has one entry.
    EXPECT_EQ((std::vector<MessageTexts>{
                  {"zeto.authz.error.no.privs",
                   "The following (" + c.argument + ") privileges are insufficient to user",
                   {c.argument}}}),
              ErrorMessages(verdict.error));
  }
}

TEST(PrivilegeCheckerImplInstanceTest, OwnsItsMapAndTakesOverATemporaryWithoutCopying) {
  PrivilegeMap map{{"obj", {{"u", {"A"}}}}};
  const auto copied = PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(map);
  // The checker was made from an lvalue and must hold a copy. If it referred to the caller's map,
  // clearing the list would turn the next verdict into a refusal.
  map["obj"]["u"].clear();  // the caller's map is the caller's
  EXPECT_TRUE(Check(*copied, "u", {Record("obj", {"A"})}).Authorized());
  EXPECT_EQ((Names{"A"}), copied->GetPrivileges().at("obj").at("u"));

  PrivilegeMap moved{{"obj", {{"u", {"A", "B"}}}}};
  // The address of the list's storage is remembered before the move. It is compared later and
  // never dereferenced.
  const std::string* const names = moved.at("obj").at("u").data();
  const auto taken =
      PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(std::move(moved));
  // An equal address shows that the list's storage was handed over as a whole; copying the map
  // would have allocated new storage for the names.
  EXPECT_EQ(names, taken->GetPrivileges().at("obj").at("u").data());
  EXPECT_TRUE(Check(*taken, "u", {Record("obj", {"B"})}).Authorized());
}

TEST(PrivilegeCheckerImplInstanceTest, AHandMadeMapWithUnsortedListsDecidesCorrectly) {
  // The list is deliberately out of order. One checker copies this map and the other takes over a
  // temporary, so both ways of creating an instance have to cope with it.
  const PrivilegeMap map{{"obj", {{"u", {"C", "A", "B"}}}}};
  const auto zero = PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(map);
  const auto one =
      PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(PrivilegeMap(map));
  EXPECT_TRUE(Check(*zero, "u", {Record("obj", {"A", "C"})}).Authorized());
  EXPECT_TRUE(Check(*one, "u", {Record("obj", {"B", "C"})}).Authorized());
  // The stored list comes back sorted, so GetPrivileges need not return the lists in the order in
  // which they were supplied.
  EXPECT_EQ((Names{"A", "B", "C"}), one->GetPrivileges().at("obj").at("u"));
}

}  // namespace
