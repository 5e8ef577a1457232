// SPDX-License-Identifier: Apache-2.0
#include "authz/authz_info.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/method_identifier.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::Package;
using Zeto::Authz::PrivilegeList;

// Checks which privileges an authorization model demands for an operation, and the helpers that
// split dotted names. The fixture's constructor fills the model with five packages, and Lookup
// queries it by interface and method. A query gives two results: records written through an output
// iterator for the operation itself, and a returned list for its parameters. Privilege lists are
// shared pointers, so an absent list (null, shown as "-") and an empty one (shown as "") stay
// distinct throughout. The remaining tests need no model and call the static helpers and Package
// directly.
PrivilegeList Privileges(std::vector<std::string> names) {
  return std::make_shared<std::vector<std::string>>(std::move(names));
}

// The privilege names of a list, "-" for a null list.
std::string Names(const PrivilegeList& list) {
  if (!list) return "-";
  std::string out;
  for (const std::string& name : *list) out += (out.empty() ? "" : ",") + name;
  return out;
}

class GetMethodPrivilegeSpecTest : public ::testing::Test {
 protected:
  GetMethodPrivilegeSpecTest() {
    Package ab;
    ab.name = "a.b";
    ab.defaultPrivileges = Privileges({"D"});
    // The member own is already set here, because default member initializers run before the
    // constructor body. The package keeps this very pointer, which RecordsShareTheModelsLists
    // relies on.
    ab.methods["a.b.Disks.list"].privileges = own;
    ab.methods["a.b.Disks.emptyOwn"].privileges = Privileges({});
    ab.methods["a.b.Disks.emptyOwn"].paramPrivileges["emptyOwn.x"] = Privileges({"X"});
    ab.methods["a.b.Disks.noOwn"].paramPrivileges["noOwn.x"] = Privileges({"X"});
    ab.methods["a.b.Disks.ownAndParams"].privileges = Privileges({"P2"});
    ab.methods["a.b.Disks.ownAndParams"].paramPrivileges["ownAndParams.x"] = Privileges({"X"});
    info.packages.push_back(ab);

    Package ac;  // no default privileges
    ac.name = "a.c";
    // The paths go in with params.filter.id first, while the table below expects params.a,
    // params.b, params.filter.id, so the result must not follow insertion order.
    ac.methods["a.c.Disks.params"].paramPrivileges["params.filter.id"] = Privileges({"F"});
    ac.methods["a.c.Disks.params"].paramPrivileges["params.a"] = Privileges({"A"});
    ac.methods["a.c.Disks.params"].paramPrivileges["params.b"] = Privileges({});
    info.packages.push_back(ac);

    Package ae;  // default privileges present but empty
    ae.name = "a.e";
    ae.defaultPrivileges = Privileges({});
    info.packages.push_back(ae);

    Package top;  // the package of interfaces without a "."
    top.defaultPrivileges = Privileges({"T"});
    info.packages.push_back(top);

    Package later;  // a second entry with a known name is never reached
    later.name = "a.b";
    later.defaultPrivileges = Privileges({"LATER"});
    later.methods["a.b.Disks.other"].privileges = Privileges({"LATER"});
    info.packages.push_back(later);
  }

  struct Requirements {
    std::vector<MethodCollectionPrivilege> out;
    std::vector<std::string> params;  // path, " ", privilege names
  };

  // Runs one query and flattens each parameter into a string that the tables can compare. A list
  // holding F gives "params.filter.id F", while an empty list leaves a trailing space, as in
  // "params.b ".
  Requirements Lookup(const std::string& interfaceName, const std::string& methodName) const {
    Requirements found;
    const auto method =
        std::make_shared<const Zeto::Core::MethodIdentifier>(interfaceName, methodName);
    const auto params = info.GetMethodPrivilegeSpec(method, std::back_inserter(found.out));
    EXPECT_NE(nullptr, params);
    for (const auto& param : *params) {
      EXPECT_EQ(interfaceName + "." + methodName, param.method);
      found.params.push_back(param.path + " " + Names(param.privileges));
    }
    return found;
  }

  PrivilegeList own = Privileges({"P1"});
  AuthzInfo info;
};

TEST_F(GetMethodPrivilegeSpecTest, OwnPrivilegesElsePackageDefault) {
  const struct {
    const char* interfaceName;
    const char* methodName;
    const char* out;  // privilege names of the one record written; null: none
    std::vector<std::string> params;
  } cases[] = {
      {"a.b.Disks", "list", "P1", {}},
      {"a.b.Disks", "emptyOwn", "D", {"emptyOwn.x X"}},  // an empty own list counts as absent
      {"a.b.Disks", "noOwn", "D", {"noOwn.x X"}},
      {"a.b.Disks", "ownAndParams", "P2", {"ownAndParams.x X"}},
      {"a.b.Disks", "absent", "D", {}},  // other methods' paths are not taken
      {"a.b.Disks", "other", "D", {}},   // only the first package named a.b counts
      {"a.c.Disks", "params", nullptr, {"params.a A", "params.b ", "params.filter.id F"}},
      {"a.c.Disks", "absent", nullptr, {}},
      {"a.e.Disks", "absent", "", {}},         // an empty default list is still written
      {"Disks", "list", "T", {}},              // no ".": the package with the empty name
      {"a.b.Sub.Disks", "list", nullptr, {}},  // package a.b.Sub, not its parent a.b
      {"x.y.Disks", "list", nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interfaceName) + "." + c.methodName);
    const Requirements found = Lookup(c.interfaceName, c.methodName);
    // Null and "" differ here: null means that no record may be written, "" that one record with
    // an empty privilege list must be.
    if (c.out == nullptr) {
      EXPECT_TRUE(found.out.empty());
    } else if (found.out.size() != 1) {
      ADD_FAILURE() << found.out.size() << " records written";
    } else {
      // The record for the operation itself names the operation as both object and method and has
      // an empty path.
      const std::string operation = std::string(c.interfaceName) + "." + c.methodName;
      EXPECT_EQ(operation, found.out[0].objectId);
      EXPECT_EQ(operation, found.out[0].method);
      EXPECT_EQ("", found.out[0].path);
      EXPECT_EQ(c.out, Names(found.out[0].privileges));
    }
    EXPECT_EQ(c.params, found.params);
  }
}

// Compares addresses, not contents. Copying the package into the model and copying a record both
// copy the shared pointer, so all of them must still lead to the one list created by the fixture.
TEST_F(GetMethodPrivilegeSpecTest, RecordsShareTheModelsLists) {
  const Requirements found = Lookup("a.b.Disks", "list");
  ASSERT_EQ(1u, found.out.size());
  EXPECT_EQ(own.get(), found.out[0].privileges.get());
  const MethodCollectionPrivilege copy = found.out[0];
  EXPECT_EQ(own.get(), copy.privileges.get());
}

// The helper returns the front part and shortens the view it is given. Only the first dot is
// consumed, so "a..b" gives "a" and leaves ".b"; without a dot the whole text is the front and
// nothing is left.
TEST(AuthzInfoTest, GetToFrontDotAndEraseItSplitsAtTheFirstDot) {
  const struct {
    const char* path;
    const char* front;
    const char* rest;
  } cases[] = {
      {"a.b.c", "a", "b.c"}, {"abc", "abc", ""}, {".a", "", "a"},
      {"a.", "a", ""},       {"", "", ""},       {"a..b", "a", ".b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each row needs a view of its own, and the front must be taken before the rest is compared,
    // since the call changes the view.
    boost::string_view path(c.path);
    EXPECT_EQ(c.front, AuthzInfo::GetToFrontDotAndEraseIt(path).to_string());
    EXPECT_EQ(c.rest, path.to_string());
  }
}

// A name without a dot gives the empty package name, the one under which the fixture stores its
// last-resort entry for "Disks".
TEST(AuthzInfoTest, PackageNameIsTheTextBeforeTheLastDot) {
  EXPECT_EQ("a.b.c", AuthzInfo::ExtractPackageName("a.b.c.Disks").to_string());
  EXPECT_EQ("", AuthzInfo::ExtractPackageName("Disks").to_string());
}

// A default list without names counts as no defaults here, although the lookup above still writes
// a record for one.
TEST(AuthzInfoTest, PackageIsEmptyWithoutDefaultsOrMethods) {
  Package package;
  EXPECT_TRUE(package.empty());
  package.defaultPrivileges = Privileges({});
  EXPECT_TRUE(package.empty());
  package.methods["a.Disks.list"];
  // The operator[] just above inserted an entry without any privileges, and that entry alone makes
  // the package count as filled.
  EXPECT_FALSE(package.empty());
  Package withDefaults;
  withDefaults.defaultPrivileges = Privileges({"D"});
  EXPECT_FALSE(withDefaults.empty());
}

}  // namespace
