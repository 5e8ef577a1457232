// SPDX-License-Identifier: Apache-2.0
#include "authz/metadata/authn_section.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "metadata_fixture.h"

namespace {

using MetadataTest::Dump;
using MetadataTest::Lines;
using MetadataTest::Load;
using MetadataTest::Loaded;
using MetadataTest::NewInfo;
using Strings = std::vector<std::string>;

// A document with an empty privilege component and this authentication
// component; the model's no-authentication scheme is "noauth".
std::string Authn(const std::string& component) {
  // The component is pasted in as raw JSON without escaping, so the caller supplies a complete
  // value with its own braces.
  return R"({"privilege": {"component": {}}, "authentication": {"component": )" + component + "}}";
}

// The dictionary most cases use: basic -> id.basic, open -> noauth.
const std::string kSchemes = R"("schemes": {"basic": {"authenticationScheme": "id.basic"},)"
                             R"( "open": {"authenticationScheme": "noauth"}})";

// The three scheme tables in dumped form, one string per key, such as "a=[id.basic]". A case can
// state the whole stored content in one value, and one comparison also catches an entry that
// landed in the wrong table.
struct Tables {
  Strings packages, services, operations;
  bool operator==(const Tables& o) const {
    return packages == o.packages && services == o.services && operations == o.operations;
  }
};
// GoogleTest picks this operator up when a comparison fails and prints the entries instead of the
// raw bytes of the struct. A table with one entry reads "packages{a=[id.basic];} ".
std::ostream& operator<<(std::ostream& out, const Tables& t) {
  auto list = [&out](const char* name, const Strings& entries) {
    out << name << "{";
    for (const std::string& e : entries) out << e << ";";
    out << "} ";
  };
  list("packages", t.packages);
  list("services", t.services);
  list("operations", t.operations);
  return out;
}
// The three dumps have the same type, so their order must follow the fields of Tables; a swapped
// pair would still compile.
Tables TablesOf(const Zeto::Authz::AuthzInfo& info) {
  return {Dump(info.authnSchemas.packageSchemes), Dump(info.authnSchemas.serviceSchemes),
          Dump(info.authnSchemas.operationSchemes)};
}

TEST(AuthnSectionTest, FillsTheThreeTablesFromTheDictionary) {
  const auto info = NewInfo();
  // The dictionary precedes the levels because names are resolved as the members are read. "other"
  // is a member the reader has no use for, and its number must not disturb the load.
  const Loaded loaded = Load(Authn("{\"name\": \"shop\", " + kSchemes + R"(,
      "packages": {"shop": ["basic"], "shop.orders": []},
      "services": {"shop.orders.Billing": ["basic", "basic"]},
      "operations": {"shop.orders.Billing.status": ["open", "basic"], "x.I.m": ["basic"],
                     "x.I.m": ["open"]},
      "other": 5})"),
                             info);
  EXPECT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.messages.empty());
  EXPECT_EQ(Strings{}, loaded.At(3));
  // Each name is replaced by its identifier in list order. Duplicates are kept, so ["basic",
  // "basic"] gives two entries, and the empty list of "shop.orders" is stored as an entry of its
  // own.
  EXPECT_EQ((Tables{{"shop=[id.basic]", "shop.orders=[]"},
                    {"shop.orders.Billing=[id.basic,id.basic]"},
                    {"shop.orders.Billing.status=[noauth,id.basic]",
                     "x.I.m=[id.basic,noauth]"}}),  // a repeated name continues its list
            TablesOf(*info));

  // The first lookup hits the operation itself. The second finds neither an operation nor a
  // service, so the package "shop.orders" answers: its empty list counts as found and clears the
  // schemes of the first lookup, and the search does not go on to "shop" with its id.basic.
  std::vector<std::string> schemes{"before"};
  EXPECT_TRUE(info->authnSchemas.FindSchema("shop.orders.Billing.status", schemes));
  EXPECT_EQ((Strings{"noauth", "id.basic"}), schemes);
  EXPECT_TRUE(info->authnSchemas.FindSchema("shop.orders.Other.m", schemes));
  EXPECT_EQ(Strings{}, schemes);
}

TEST(AuthnSectionTest, DictionaryRules) {
  // Every row gives only the dictionary. The operation a.I.m then refers to "s", so the stored
  // operation shows which identifier "s" had in the end, or that it had none.
  const struct {
    const char* schemes;
    bool ok;
    Strings operations;
  } cases[] = {
      // The last "authenticationScheme" of an object and the last definition of a name win.
      {R"({"s": {"authenticationScheme": "one", "authenticationScheme": "two"}})",
       true,
       {"a.I.m=[two]"}},
      {R"({"s": {"authenticationScheme": "one"}, "s": {"authenticationScheme": "two"}})",
       true,
       {"a.I.m=[two]"}},
      {R"({"s": {"authenticationScheme": "one", "other": 7}})", true, {"a.I.m=[one]"}},
      // No identifier, or the empty one, leaves the name undefined.
      {R"({"s": {"id": "one"}})", false, {}},
      {R"({"s": {"authenticationScheme": ""}})", false, {}},
      {R"({"s": {"authenticationScheme": "one"}, "s": {"authenticationScheme": ""}})", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schemes);
    const auto info = NewInfo();
    const Loaded loaded = Load(
        Authn(std::string("{\"schemes\": ") + c.schemes + R"(, "operations": {"a.I.m": ["s"]}})"),
        info);
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.operations, Dump(info->authnSchemas.operationSchemes));
    // A name without an identifier is not reported where it is defined but where a level uses it,
    // which is why the message carries "s" and not the operation.
    if (!c.ok) {
      EXPECT_EQ(Strings{"zeto.authz.json.no.item(s)"}, loaded.Messages());
    }
  }
}

TEST(AuthnSectionTest, SchemesMustComeBeforeTheLevelsThatUseThem) {
  const auto info = NewInfo();
  // Members are handled in document order. When "packages" is read the dictionary is still empty,
  // so "basic" is unknown although its definition follows in the same object.
  const Loaded loaded = Load(Authn(R"({"packages": {"shop": ["basic"]}, )" + kSchemes + "}"), info);
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ((Lines{"3:Authentication metadata: undefined schema!"}), loaded.lines);
  EXPECT_EQ(Strings{"zeto.authz.json.no.item(basic)"}, loaded.Messages());
  EXPECT_EQ(Tables{}, TablesOf(*info));
}

TEST(AuthnSectionTest, NoAuthenticationIsAllowedOnOperationLevelOnly) {
  // The tail of the log line; the declared key, here "a.b", is put in front of it.
  const char* const reject =
      " cannot be marked as anonymous. Scheme NoAuthentication is allowed on operations level "
      "only.";
  const struct {
    const char* level;
    bool ok;
  } cases[] = {{"operations", true}, {"services", false}, {"packages", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const auto info = NewInfo();
    // The same entry goes to each level in turn. "open" stands second, so "basic" has already been
    // resolved when the entry is refused, and the empty tables below show that this half-built
    // list is not stored.
    const Loaded loaded =
        Load(Authn("{" + kSchemes + ", \"" + c.level + R"(": {"a.b": ["basic", "open"]}})"), info);
    EXPECT_EQ(c.ok, loaded.ok);
    if (c.ok) {
      EXPECT_EQ(Strings{"a.b=[id.basic,noauth]"}, Dump(info->authnSchemas.operationSchemes));
      EXPECT_TRUE(loaded.messages.empty());
    } else {
      EXPECT_EQ((Lines{std::string("3:a.b") + reject}), loaded.lines);
      EXPECT_EQ(Strings{"zeto.authz.json.reject.anon"}, loaded.Messages());
      EXPECT_EQ(Tables{}, TablesOf(*info));
    }
  }
}

TEST(AuthnSectionTest, FirstDeclarationOfANameWins) {
  // Both loads share this object, so the second one meets the tables that the first one left.
  const auto info = NewInfo();
  // Within one component: both "packages" members are read, the first list stays.
  ASSERT_TRUE(Load(Authn("{" + kSchemes + R"(, "packages": {"a": ["basic"]},)" +
                         R"( "packages": {"a": ["basic", "basic"], "b": ["basic"]},)" +
                         R"( "operations": {"a.I.m": ["basic"]}})"),
                   info)
                  .ok);
  // Across documents: an earlier declaration stays, new names are added.
  const Loaded second = Load(Authn(R"({"schemes": {"basic": {"authenticationScheme": "id.other"}},)"
                                   R"( "operations": {"a.I.m": ["basic"], "a.I.n": ["basic"]},)"
                                   R"( "packages": {"a": ["basic"]}})"),
                             info);
  // Declaring a name again is no failure, it just has no effect. The dictionary belongs to its own
  // document: a.I.n gets id.other from the second one, while a.I.m keeps the id.basic that was
  // resolved during the first load.
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(
      (Tables{{"a=[id.basic]", "b=[id.basic]"}, {}, {"a.I.m=[id.basic]", "a.I.n=[id.other]"}}),
      TablesOf(*info));
}

TEST(AuthnSectionTest, ProductIsReadOnlyWithoutComponent) {
  // The two sections share no scheme and no operation name, so the stored operation tells which
  // section was read.
  const std::string product =
      R"({"schemes": {"p": {"authenticationScheme": "id.p"}}, "operations": {"p.I.m": ["p"]}})";
  const std::string component =
      R"({"schemes": {"c": {"authenticationScheme": "id.c"}}, "operations": {"c.I.m": ["c"]}})";
  // The first row has "product" in front of "component", so it is the presence of "component" that
  // decides and not the order. The last two rows show that a component needs neither a dictionary
  // nor a level, and that a level may be empty.
  const struct {
    std::string section;
    bool ok;
    Strings operations;
  } cases[] = {
      {"{\"product\": " + product + ", \"component\": " + component + "}", true, {"c.I.m=[id.c]"}},
      {"{\"product\": " + product + "}", true, {"p.I.m=[id.p]"}},
      {R"({"component": {"name": "only"}})", true, {}},
      {R"({"component": {"operations": {}}})", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    const auto info = NewInfo();
    const Loaded loaded =
        Load(R"({"privilege": {"component": {}}, "authentication": )" + c.section + "}", info);
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.operations, Dump(info->authnSchemas.operationSchemes));
  }
}

// Every failure row, with the lines and messages it gives and what stays
// stored: level objects before the failure stay, the failing one is dropped
// whole, and later members are not read.
TEST(AuthnSectionTest, Failures) {
  const std::string unexpected = "Authentication metadata parse error: unexpected type!";
  // Start of the lines that spell out the path to the wrong value, such as 'authentication' /
  // 'component' / 'services', followed by the type expected there.
  const std::string at = "AuthzMetadata: unexpected JSON type at ";
  // Each row gives the value of "authentication" and, in stays, what the tables hold after the
  // failure. Take the row with "a.J": "packages" is complete and stays, the good "a.I" is lost
  // together with "a.J" because both are in the failing "services", and "operations" comes later
  // and is never reached.
  const struct {
    std::string section;
    Strings lines;
    Strings messages;
    Tables stays;
  } cases[] = {
      {"[]", {unexpected}, {"zeto.authz.json.parse.type"}, {}},
      {"\"component\"", {unexpected}, {"zeto.authz.json.parse.type"}, {}},
      {R"({"other": {}})",
       {"Neither component nor product section found in authn. metadata!"},
       {"zeto.authz.json.no.item(product)"},
       {}},
      // A "component" of the wrong type does not fall back to "product".
      {R"({"component": [], "product": {}})", {unexpected}, {"zeto.authz.json.parse.type"}, {}},
      {R"({"product": 1})", {unexpected}, {"zeto.authz.json.parse.type"}, {}},
      {"{\"component\": {" + kSchemes +
           R"(, "packages": {"a": ["basic"]}, "services": {"a.I": ["basic"], "a.J": "basic"},)"
           R"( "operations": {"a.I.m": ["basic"]}}})",
       {"Authentication metadata parse error: unexpeced type!"},
       {"zeto.authz.json.parse.type"},
       {{"a=[id.basic]"}, {}, {}}},
      {"{\"component\": {" + kSchemes +
           R"(, "operations": {"a.I.m": ["basic"]}, "services": {"a.I": ["basic", "nope"]}}})",
       {"Authentication metadata: undefined schema!"},
       {"zeto.authz.json.no.item(nope)"},
       {{}, {}, {"a.I.m=[id.basic]"}}},
      {"{\"component\": {" + kSchemes +
           R"(, "operations": {"a.I.m": ["open"]}, "packages": {"a": ["basic"], "b": ["open"]},)"
           R"( "services": {"a.I": ["basic"]}}})",
       {"b cannot be marked as anonymous. Scheme NoAuthentication is allowed on operations level "
        "only."},
       {"zeto.authz.json.reject.anon"},
       {{}, {}, {"a.I.m=[noauth]"}}},
      // Wrong types the format leaves open: the line names the place.
      {R"({"component": {"schemes": ["basic"]}})",
       {at + "'authentication' / 'component' / 'schemes': an object is expected"},
       {"zeto.authz.json.parse.type"},
       {}},
      {R"({"product": {"schemes": {"basic": "id.basic"}}})",
       {at + "'authentication' / 'product' / 'schemes' / 'basic': an object is expected"},
       {"zeto.authz.json.parse.type"},
       {}},
      {R"({"component": {"schemes": {"basic": {"authenticationScheme": ["id.basic"]}}}})",
       {at + "'authentication' / 'component' / 'schemes' / 'basic' / 'authenticationScheme': "
             "a string is expected"},
       {"zeto.authz.json.parse.type"},
       {}},
      {"{\"component\": {" + kSchemes + R"(, "operations": {"a.I.m": ["basic"]}, "services": [],)" +
           R"( "packages": {"a": ["basic"]}}})",
       {at + "'authentication' / 'component' / 'services': an object is expected"},
       {"zeto.authz.json.parse.type"},
       {{}, {}, {"a.I.m=[id.basic]"}}},
      {"{\"component\": {" + kSchemes + R"(, "packages": {"a": ["basic", 1]}}})",
       {at + "'authentication' / 'component' / 'packages' / 'a': an array of strings is expected"},
       {"zeto.authz.json.parse.type"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    const auto info = NewInfo();
    // The privilege section is valid, so the load gets as far as the authentication section and
    // the messages come from there alone.
    const Loaded loaded =
        Load(R"({"privilege": {"component": {"a.I": {"m": ["P"]}}}, "authentication": )" +
                 c.section + "}",
             info);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(c.lines, loaded.At(3));
    EXPECT_EQ(c.messages, loaded.Messages());
    EXPECT_EQ(c.stays, TablesOf(*info));
    EXPECT_EQ(1u, info->packages.size());  // the privilege section stays stored
  }
}

TEST(AuthnSectionTest, ParseSchemasHandsTheFinishedTableToStore) {
  rapidjson::Document level;
  // "b" is declared ahead of "a", and "a" repeats its scheme, so the final comparison covers both
  // the listing order and the kept duplicate.
  level.Parse(R"({"b": ["s"], "a": ["s", "s"]})");
  const auto info = NewInfo();
  std::shared_ptr<Zeto::Log::Logger> logger;
  std::list<Zeto::BaseMessage> messages;
  // The section is built by hand with a ready dictionary that maps "s" to "id.s", so ParseSchemas
  // can resolve names although no "schemes" member has been read. The objects passed in are
  // declared before the section and therefore outlive it.
  Zeto::Authz::Metadata::AuthnSection section{info, logger, messages, {{"s", "id.s"}}};
  int calls = 0;
  Zeto::Authz::AuthnSchemasConfig::SchemeTable stored;
  const Zeto::Authz::Metadata::JsonPlace place{nullptr, "level"};
  EXPECT_TRUE(section.ParseSchemas(
      level,
      [&](Zeto::Authz::AuthnSchemasConfig::SchemeTable&& table) {
        // The count tells a single hand-over of the complete table from one call per name, which
        // the stored content alone might not show.
        ++calls;
        // The table arrives as an rvalue, so it is moved into the outer variable to be there after
        // the call.
        stored = std::move(table);
      },
      Zeto::Authz::Metadata::SchemaLevel::Services, place));
  EXPECT_EQ(1, calls);
  EXPECT_EQ((Strings{"a=[id.s,id.s]", "b=[id.s]"}), Dump(stored));
}

}  // namespace
