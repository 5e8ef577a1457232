// SPDX-License-Identifier: Apache-2.0
#include "authz/metadata/json_privilege.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/metadata/json_priv_component.h"
#include "metadata_fixture.h"

namespace {

using MetadataTest::Dump;
using MetadataTest::Lines;
using MetadataTest::Load;
using MetadataTest::Loaded;
using MetadataTest::NewInfo;
using Strings = std::vector<std::string>;

// A whole document whose privilege section is `section`.
std::string Doc(const std::string& section) { return "{\"privilege\": " + section + "}"; }

// A document whose privilege component is `component`, plus a valid
// authentication section (to see whether it was reached).
std::string Component(const std::string& component) {
  // The authentication section declares one scheme and one operation, so a test can tell whether
  // loading got that far: operationSchemes then holds one entry, and none otherwise.
  return "{\"privilege\": {\"component\": " + component +
         "}, \"authentication\": {\"component\": {\"schemes\": {\"s\": "
         "{\"authenticationScheme\": \"b\"}}, \"operations\": {\"x.I.m\": [\"s\"]}}}}";
}

TEST(JsonPrivilegeTest, StoresMethodsPathsAndDefaultsWithTheirLines) {
  const auto info = NewInfo();
  // The package is the interface name up to its last dot, here "shop.orders" for
  // "shop.orders.Billing". A member with a dot is a path entry of the method before its first dot:
  // "start.order.id" is stored under the method start, with its full member name as the key.
  const Loaded loaded = Load(Doc(R"({"component": {
      "name": "shop",
      "shop.orders.Billing": {"start": ["A", "B"], "start.order.id": ["D"], "refund.to": ["E"]},
      "default": {"shop.orders": ["R"]}}})"),
                             info);
  EXPECT_TRUE(loaded.ok);
  // The dump lists refund before start although the document names start first. The log lines
  // checked below keep the document's order.
  EXPECT_EQ((Strings{
                "'shop.orders' default=[R]",
                "'shop.orders' shop.orders.Billing.refund=null",  // only path entries
                "'shop.orders' shop.orders.Billing.refund refund.to=[E]",
                "'shop.orders' shop.orders.Billing.start=[A,B]",
                "'shop.orders' shop.orders.Billing.start start.order.id=[D]",
            }),
            Dump(*info));
  // The number before the colon is the level of the line. The level-3 line about the missing
  // authentication section comes with a successful load and adds no message.
  EXPECT_EQ((Lines{
                "0:Loading privileges for Interface.method 'shop.orders.Billing.start': A,B",
                "0:Loading privileges for Interface.method.objectId "
                "'shop.orders.Billing.start.order.id': D",
                "0:Loading privileges for Interface.method.objectId "
                "'shop.orders.Billing.refund.to': E",
                "0:Loading default privileges for package 'shop.orders': R",
                "3:AuthzMetadata: authentication section not found.",
            }),
            loaded.lines);
  EXPECT_TRUE(loaded.messages.empty());
}

TEST(JsonPrivilegeTest, PackagesAreGroupedInOrderOfFirstMention) {
  const auto info = NewInfo();
  // The first mention fixes a package's place: z.I1 creates "z", Tool creates the empty name and
  // the default member creates "a.b". The default for "z" and the interface z.I2 then join the
  // package that already exists instead of adding a second one.
  const Loaded loaded = Load(Doc(R"({"component": {
      "z.I1": {"m": ["A"]},
      "Tool": {"run": [], "name": ["N"]},
      "default": {"a.b": ["D"], "z": ["Z1"], "z": ["Z2"]},
      "a.b.I2": {"m": []},
      "z.I2": {"m": ["B"]}}})"),
                             info);
  EXPECT_TRUE(loaded.ok);
  // The dump keeps null and [] apart. Tool.run=[] is a method whose list was given and is empty,
  // while default=null means that no default list was stored for the package.
  EXPECT_EQ((Strings{
                "'z' default=[Z2]",  // a later default entry for the package wins
                "'z' z.I1.m=[A]",
                "'z' z.I2.m=[B]",
                "'' default=null",   // an interface without "." belongs to the empty name
                "'' Tool.name=[N]",  // "name" inside an interface is an ordinary method
                "'' Tool.run=[]",
                "'a.b' default=[D]",
                "'a.b' a.b.I2.m=[]",
            }),
            Dump(*info));
}

TEST(JsonPrivilegeTest, RepeatedMembersOfAnInterface) {
  const auto info = NewInfo();
  const Loaded loaded =
      Load(Doc(R"({"component": {"a.I": {"m": ["A"], "m.p": ["P1"], "m": ["B"], "m.p": ["P2"]}}})"),
           info);
  EXPECT_TRUE(loaded.ok);
  // A repeated method replaces its list; a repeated path keeps the first but
  // is logged again with the new one.
  EXPECT_EQ((Strings{"'a' default=null", "'a' a.I.m=[B]", "'a' a.I.m m.p=[P1]"}), Dump(*info));
  // There is one line for each member read, so the log shows four lists although the model ends up
  // with two.
  EXPECT_EQ((Strings{
                "Loading privileges for Interface.method 'a.I.m': A",
                "Loading privileges for Interface.method.objectId 'a.I.m.p': P1",
                "Loading privileges for Interface.method 'a.I.m': B",
                "Loading privileges for Interface.method.objectId 'a.I.m.p': P2",
            }),
            loaded.At(0));
}

// A comma is added only when the text so far is not empty, so leading empty names leave no trace
// while later ones do. For ["", "", "X", "", "Y"] the text stays empty twice, then becomes "X",
// "X," and "X,,Y".
TEST(JsonPrivilegeTest, JoinedListsInLines) {
  const struct {
    const char* array;
    const char* joined;
  } cases[] = {
      {R"([])", ""},
      {R"(["X"])", "X"},
      {R"(["", "X"])", "X"},
      {R"(["X", ""])", "X,"},
      {R"(["", "", "X", "", "Y"])", "X,,Y"},
      {R"(["A", "A"])", "A,A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array);
    const Loaded loaded =
        Load(Doc(std::string(R"({"component": {"a.I": {"m": )") + c.array + "}}}"), NewInfo());
    EXPECT_EQ(Strings{std::string("Loading privileges for Interface.method 'a.I.m': ") + c.joined},
              loaded.At(0));
  }
}

TEST(JsonPrivilegeTest, ComponentOrProduct) {
  // The component wins even when product comes first in the document, and the product is then not
  // read at all: no package 'p' appears in the first case. A section with neither fails with one
  // message and one level-3 line.
  const struct {
    const char* section;
    bool ok;
    Strings packages;
    Strings messages;
    Strings errorLines;
  } cases[] = {
      {R"({"product": {"p.I": {"m": ["P"]}}, "component": {"c.I": {"m": ["C"]}}})",
       true,
       {"'c' default=null", "'c' c.I.m=[C]"},
       {},
       {}},
      {R"({"product": {"p.I": {"m": ["P"]}}})",
       true,
       {"'p' default=null", "'p' p.I.m=[P]"},
       {},
       {}},
      {R"({"other": {"p.I": {"m": ["P"]}}})",
       false,
       {},
       {"zeto.authz.json.no.item(component/product)"},
       {"AuthzMetadata: 'component/product' not found"}},
      {R"({})",
       false,
       {},
       {"zeto.authz.json.no.item(component/product)"},
       {"AuthzMetadata: 'component/product' not found"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    const auto info = NewInfo();
    const Loaded loaded = Load(Doc(c.section), info);
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.packages, Dump(*info));
    EXPECT_EQ(c.messages, loaded.Messages());
    Strings errors = loaded.At(3);
    // Doc gives no authentication section, so a load that succeeds ends with that one extra
    // level-3 line, and pop_back() relies on it being there. A load that fails stops earlier and
    // has no such line to remove.
    if (c.ok) errors.pop_back();  // "authentication section not found."
    EXPECT_EQ(c.errorLines, errors);
  }
}

// True when at least one package was stored, or when there was nothing but
// "name" to read; empty packages are dropped, and a component that yields
// only empty ones fails without a line or message of its own.
TEST(JsonPrivilegeTest, ComponentResultRule) {
  // A package counts as empty when it has no method and no privilege in its default list. With
  // "default": {"p": []} and "a.I": {"m": []}, 'p' is dropped, but 'a' is kept because the method
  // m exists, even with an empty list.
  const struct {
    const char* component;
    bool ok;
    Strings packages;
    Strings level0;
  } cases[] = {
      {R"({})", true, {}, {}},
      {R"({"name": "x"})", true, {}, {}},
      {R"({"name": {"a.I": {"m": ["P"]}}})", true, {}, {}},  // "name" may hold anything
      {R"({"default": {}})", false, {}, {"No default privileges for package(s)"}},
      {R"({"default": {"p": []}})", false, {}, {"Loading default privileges for package 'p': "}},
      {R"({"a.I": {}})", false, {}, {}},
      {R"({"default": {"p": []}, "a.I": {"m": []}})",
       true,
       {"'a' default=null", "'a' a.I.m=[]"},
       {"Loading default privileges for package 'p': ",
        "Loading privileges for Interface.method 'a.I.m': "}},
      {R"({"default": {"p": ["D"]}, "a.I": {}})",
       true,
       {"'p' default=[D]"},
       {"Loading default privileges for package 'p': D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    const auto info = NewInfo();
    const Loaded loaded = Load(Component(c.component), info);
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.packages, Dump(*info));
    EXPECT_EQ(c.level0, loaded.At(0));
    EXPECT_TRUE(loaded.messages.empty());
    // Component supplies an authentication section, so the missing-section line cannot appear
    // here, and a failing case is visible only in the returned result.
    EXPECT_EQ(Strings{}, loaded.At(3));
    // A failed privilege section ends the load before authentication.
    EXPECT_EQ(c.ok ? 1u : 0u, info->authnSchemas.operationSchemes.size());
  }
}

TEST(JsonPrivilegeTest, EachLoadAppendsItsOwnPackages) {
  const auto info = NewInfo();
  const std::string first = Doc(R"({"component": {"a.I": {"m": ["FIRST"]}}})");
  ASSERT_TRUE(Load(first, info).ok);
  ASSERT_TRUE(Load(Doc(R"({"component": {"a.I": {"m": ["SECOND"]}}})"), info).ok);
  ASSERT_TRUE(Load(first, info).ok);
  // Packages are grouped by name within one load only. Three loads into the same info give three
  // packages named 'a', and loading the first document again does not replace or merge its earlier
  // package.
  EXPECT_EQ((Strings{"'a' default=null", "'a' a.I.m=[FIRST]", "'a' default=null",
                     "'a' a.I.m=[SECOND]", "'a' default=null", "'a' a.I.m=[FIRST]"}),
            Dump(*info));
}

// A value of the wrong JSON type fails the load with one level-3 line naming
// its place and "zeto.authz.json.parse.type"; nothing of the section is
// stored (packages reach the model only once the whole component was read)
// and the authentication section is not read.
TEST(JsonPrivilegeTest, WrongTypesFailTheLoadAndSayWhere) {
  // The expected lines consist of this prefix, the quoted member names from the root down joined
  // by " / ", and the type that was expected there.
  const std::string at = "AuthzMetadata: unexpected JSON type at ";
  // A member that is present but null counts as a wrong type, not as missing: {"product": null}
  // gets the type line, while a section without either name gets "not found" in
  // ComponentOrProduct. One bad element is reported at the place of its whole array, as for ["A",
  // null].
  const struct {
    std::string document;
    std::string line;
  } cases[] = {
      {Doc("[]"), at + "'privilege': an object is expected"},
      {Doc("\"component\""), at + "'privilege': an object is expected"},
      {Doc(R"({"component": ["a.I"]})"), at + "'privilege' / 'component': an object is expected"},
      {Doc(R"({"product": null})"), at + "'privilege' / 'product': an object is expected"},
      {Component(R"({"default": ["p"]})"),
       at + "'privilege' / 'component' / 'default': an object is expected"},
      {Component(R"({"default": {"p": "A"}})"),
       at + "'privilege' / 'component' / 'default' / 'p': an array of strings is expected"},
      {Component(R"({"default": {"p": ["A", 1]}})"),
       at + "'privilege' / 'component' / 'default' / 'p': an array of strings is expected"},
      {Component(R"({"a.I": {"m": ["A"]}, "b.I": true})"),
       at + "'privilege' / 'component' / 'b.I': an object is expected"},
      {Component(R"({"a.I": {"m": {"0": "A"}}})"),
       at + "'privilege' / 'component' / 'a.I' / 'm': an array of strings is expected"},
      {Component(R"({"a.I": {"m.p": [["A"]]}})"),
       at + "'privilege' / 'component' / 'a.I' / 'm.p': an array of strings is expected"},
      {Component(R"({"a.I": {"m": ["A", null]}})"),
       at + "'privilege' / 'component' / 'a.I' / 'm': an array of strings is expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    const auto info = NewInfo();
    const Loaded loaded = Load(c.document, info);
    EXPECT_FALSE(loaded.ok);
    // Comparing the whole level-3 list also shows that nothing follows the type line, not even the
    // missing-authentication line for the documents built with Doc.
    EXPECT_EQ(Strings{c.line}, loaded.At(3));
    EXPECT_EQ(Strings{"zeto.authz.json.parse.type"}, loaded.Messages());
    // This also covers the case where "a.I" was read correctly before "b.I" turned out to be
    // wrong.
    EXPECT_EQ(Strings{}, Dump(*info));
    EXPECT_TRUE(info->authnSchemas.operationSchemes.empty());
  }
}

TEST(JsonPrivilegeTest, ReadingStopsAtTheWrongType) {
  const auto info = NewInfo();
  const Loaded loaded = Load(Component(R"({"a.I": {"m": ["A"], "n": 5, "o": ["C"]}})"), info);
  EXPECT_FALSE(loaded.ok);
  // The line for m is written as m is read, before n fails, and o is never reached. A "Loading
  // privileges" line is therefore no proof that the privileges were stored.
  EXPECT_EQ(Strings{"Loading privileges for Interface.method 'a.I.m': A"}, loaded.At(0));
  EXPECT_TRUE(info->packages.empty());
}

TEST(JsonPrivComponentTest, GetPackageAndAppendPrivs) {
  using Zeto::Authz::Metadata::JsonPrivComponent;
  std::vector<Zeto::Authz::Package> packages;
  // GetPackage returns a reference into the vector, and the method added through it is found again
  // by the second lookup of "a" below. The reference is used at once because a later call may
  // append a package and so move the elements.
  JsonPrivComponent::GetPackage("a", packages).methods["a.I.m"];
  JsonPrivComponent::GetPackage("b", packages);
  EXPECT_EQ(1u, JsonPrivComponent::GetPackage("a", packages).methods.size());
  ASSERT_EQ(2u, packages.size());
  EXPECT_EQ("b", packages[1].name);
  EXPECT_FALSE(packages[1].defaultPrivileges);

  rapidjson::Document array;
  array.Parse(R"(["X", "", "X"])");
  // The list starts with one element, "W", to show that AppendPrivs adds behind what is there.
  // Empty and repeated names are kept as they are.
  Zeto::Authz::PrivilegeList list = std::make_shared<std::vector<std::string>>(1, "W");
  EXPECT_TRUE(JsonPrivComponent::AppendPrivs(array, list));
  EXPECT_EQ((Strings{"W", "X", "", "X"}), *list);

  rapidjson::Document mixed;
  mixed.Parse(R"(["X", 1])");
  // A list that was never created may be passed as well. Only the returned false is checked for
  // the two wrong inputs, not what the list holds afterwards.
  Zeto::Authz::PrivilegeList none;
  EXPECT_FALSE(JsonPrivComponent::AppendPrivs(mixed, none));
  rapidjson::Document object;
  // An object with the key "0" resembles an array with one element but must not be read as one.
  object.Parse(R"({"0": "X"})");
  EXPECT_FALSE(JsonPrivComponent::AppendPrivs(object, none));
}

}  // namespace
