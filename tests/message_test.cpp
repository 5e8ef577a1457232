// SPDX-License-Identifier: Apache-2.0
// Tests of the message catalogue and message building.
#include <list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "authz/authz_messages.h"

namespace {

using AuthzMessage = Zeto::Message<Zeto::Authz::AuthzTag>;

// Pins down how a message id becomes a text and how a single argument is placed into that text. A
// table of ids and texts drives three checks per entry: the plain lookup, a message built without
// an argument, and near-miss spellings of the id. Separate tests then build messages from strings,
// character arrays and unsigned numbers, and compare the id, the filled text and the recorded
// argument list. The later MakeMessage tests supply their own text pattern instead of looking one
// up. The tests share no state, so they can run in any order.
static_assert(std::is_base_of<Zeto::BaseMessage, AuthzMessage>::value,
              "Message derives from BaseMessage");
// Messages are stored by value as Zeto::BaseMessage, as in KeptWithoutLossInAMessageList below.
// Such a copy takes the base part alone, so a data member added to the derived type would be
// silently cut off; this check stops the build instead.
static_assert(sizeof(AuthzMessage) == sizeof(Zeto::BaseMessage), "Message adds no data");

// The result is a std::list because it is compared directly with message.args; that comparison
// covers the number of arguments and their order as well as their texts.
std::list<std::string> Args(std::vector<std::string> const& texts) {
  return std::list<std::string>(texts.begin(), texts.end());
}

// --- the catalogue ------------------------------------------------------------------

struct CatalogueCase {
  char const* id;
  char const* text;
};

// The fixture holds no state of its own. Each TEST_P below runs once per entry of the table, so
// adding one entry there subjects the new id to all three checks.
class CatalogueTest : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueTest, DefaultText) {
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(GetParam().id), GetParam().text);
}

// Without an argument the pattern is not formatted, so entries with a placeholder are expected to
// come back with a literal {1} in them.
TEST_P(CatalogueTest, MessageWithoutArgumentKeepsTheText) {
  AuthzMessage const message(GetParam().id);
  EXPECT_EQ(message.id, GetParam().id);
  EXPECT_EQ(message.defaultMessage, GetParam().text);
  EXPECT_TRUE(message.args.empty());
}

// Each altered id is one small edit away from a real one, so a lookup by prefix, by length alone
// or without regard to case would fail here. The test also restricts the table: an id must not be
// empty, and no id may equal another one with its last character removed or with an "x" or "."
// appended.
TEST_P(CatalogueTest, NearMissesAreUnknown) {
  std::string const id = GetParam().id;
  std::string upper = id;
  upper[0] = 'Z';
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(upper), "Unknown message.");
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(id.substr(0, id.size() - 1)), "Unknown message.");
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(id + "x"), "Unknown message.");
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(id + "."), "Unknown message.");
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(" " + id), "Unknown message.");
  // The NUL is appended through a std::string of length one, because appending the literal "\0"
  // would add nothing. The longer id must be unknown, which a comparison that stops at the first
  // NUL would miss.
  EXPECT_EQ(AuthzMessage::DefaultMessageForId(id + std::string(1, '\0')), "Unknown message.");
}

// The whole table, in catalogue order.
INSTANTIATE_TEST_SUITE_P(
    AllIds, CatalogueTest,
    ::testing::Values(
        CatalogueCase{"zeto.authz.json.parse", "Failed to parse json"},
        CatalogueCase{"zeto.authz.json.not.array", "Element: {1} is not an array"},
        CatalogueCase{"zeto.authz.json.not.object.in.list", "({1}) item is not an object"},
        CatalogueCase{"zeto.authz.json.not.string", "{1} is not a string"},
        CatalogueCase{"zeto.authz.json.parse.item", "Failed to parse item ({1})"},
        CatalogueCase{"zeto.authz.json.parse.type", "Unexpected parsed item type"},
        CatalogueCase{"zeto.authz.json.no.item", "Element: ({1}) is not found"},
        CatalogueCase{"zeto.authz.json.reject.anon", "Anonymous authentication schema not allowed"},
        CatalogueCase{"zeto.authz.json.priv.not.string", "Privilege ({1}) is not a string"},
        CatalogueCase{"zeto.authz.error.extract.args",
                      "Error occurred while extracting arguments: {1}"},
        CatalogueCase{"zeto.authz.error.no.user", "No username in authn data"},
        CatalogueCase{"zeto.authz.error.unauthorized", "Unauthorized"},
        CatalogueCase{"zeto.authz.error.no.privs",
                      "The following ({1}) privileges are insufficient to user"},
        CatalogueCase{"zeto.authz.json.not.object", "Element: {1} is not an object"},
        CatalogueCase{"zeto.authentication.metadata.required",
                      "Missing required authentication metadata for operation {1}"}));

TEST(Catalogue, UnknownIds) {
  // The list mixes the empty id, dotted prefixes of real ids, changes of case, a trailing blank,
  // and the fallback text itself used as an id. The three framework ids are here too: they are
  // valid constants elsewhere, but this catalogue has no text for them.
  for (char const* id : {"", "unknown", "zeto", "zeto.authz", "zeto.authz.json", "zeto.authz.error",
                         "ZETO.AUTHZ.JSON.PARSE", "zeto.authz.json.Parse", "zeto.authz.json.parse ",
                         "zeto.invalid.content.type", "zeto.request.exceeds.max.size",
                         "zeto.invalid.request", "Unknown message."}) {
    EXPECT_EQ(AuthzMessage::DefaultMessageForId(id), "Unknown message.") << '"' << id << '"';
  }
}

TEST(Catalogue, UnauthorizedIsFound) {
  EXPECT_EQ(AuthzMessage::DefaultMessageForId("zeto.authz.error.unauthorized"), "Unauthorized");
}

// --- building messages ----------------------------------------------------------------

TEST(Message, WithoutArguments) {
  AuthzMessage const message("zeto.authz.error.no.user");
  EXPECT_EQ(message.id, "zeto.authz.error.no.user");
  EXPECT_EQ(message.defaultMessage, "No username in authn data");
  EXPECT_TRUE(message.args.empty());
}

// The pattern is kept raw when there is nothing to insert; compare StringTemporary, where the same
// id with "privs" gives "Element: (privs) is not found".
TEST(Message, WithoutArgumentsPlaceholderStays) {
  AuthzMessage const message("zeto.authz.json.no.item");
  EXPECT_EQ(message.defaultMessage, "Element: ({1}) is not found");
  EXPECT_TRUE(message.args.empty());
}

// An unknown id is no error: the message keeps the id as given, so the caller can still see what
// was asked for, and only the text falls back.
TEST(Message, UnknownIdWithoutArgument) {
  AuthzMessage const message("no.such.id");
  EXPECT_EQ(message.id, "no.such.id");
  EXPECT_EQ(message.defaultMessage, "Unknown message.");
  EXPECT_TRUE(message.args.empty());
}

// This test and the next three pass a string as a temporary, a const lvalue, a non-const lvalue
// and a moved object. Text and args must come out right for each, and the lvalues must be left
// unchanged.
TEST(Message, StringTemporary) {
  AuthzMessage const message("zeto.authz.json.no.item", std::string("privs"));
  EXPECT_EQ(message.id, "zeto.authz.json.no.item");
  EXPECT_EQ(message.defaultMessage, "Element: (privs) is not found");
  EXPECT_EQ(message.args, Args({"privs"}));
}

TEST(Message, StringConstReference) {
  std::string const element("Root object");
  AuthzMessage const message("zeto.authz.json.not.array", element);
  EXPECT_EQ(message.defaultMessage, "Element: Root object is not an array");
  EXPECT_EQ(message.args, Args({"Root object"}));
  EXPECT_EQ(element, "Root object");
}

TEST(Message, StringReference) {
  std::string element("users");
  std::string& reference = element;
  AuthzMessage const message("zeto.authz.json.not.string", reference);
  EXPECT_EQ(message.defaultMessage, "users is not a string");
  EXPECT_EQ(message.args, Args({"users"}));
  EXPECT_EQ(element, "users");  // forwarded, not moved from
}

// The moved string is not read again, since its content is unspecified after a move; the expected
// values are therefore spelled out.
TEST(Message, StringMovedIn) {
  std::string element("shop.orders.Billing.charge");
  AuthzMessage const message("zeto.authentication.metadata.required", std::move(element));
  EXPECT_EQ(message.defaultMessage,
            "Missing required authentication metadata for operation shop.orders.Billing.charge");
  EXPECT_EQ(message.args, Args({"shop.orders.Billing.charge"}));
}

TEST(Message, CharPointer) {
  char const* const reason = "path not found";
  AuthzMessage const message("zeto.authz.error.extract.args", reason);
  EXPECT_EQ(message.defaultMessage, "Error occurred while extracting arguments: path not found");
  EXPECT_EQ(message.args, Args({"path not found"}));
}

// The array length is part of the type of a character array, so each size here is a distinct
// argument type. Whatever the size, the terminating NUL must not reach the text or args.
TEST(Message, ArrayLiterals) {
  // Array sizes 12, 24, 25, 26, 27, 28 and 30 (terminating NUL included).
  static_assert(sizeof("authz info.") == 12, "size 12");
  AuthzMessage const m12("zeto.authz.json.not.object", "authz info.");
  EXPECT_EQ(m12.defaultMessage, "Element: authz info. is not an object");
  EXPECT_EQ(m12.args, Args({"authz info."}));

  // The digits fill each array exactly: 23 characters plus the NUL make 24. Changing a literal
  // means changing its array size too, as a literal that is too long does not compile.
  char const a24[24] = "12345678901234567890123";
  char const a25[25] = "123456789012345678901234";
  char const a26[26] = "1234567890123456789012345";
  char const a27[27] = "12345678901234567890123456";
  char const a28[28] = "123456789012345678901234567";
  char const a30[30] = "12345678901234567890123456789";
  EXPECT_EQ(AuthzMessage("zeto.authz.json.no.item", a24).defaultMessage,
            std::string("Element: (") + a24 + ") is not found");
  EXPECT_EQ(AuthzMessage("zeto.authz.json.no.item", a25).args, Args({a25}));
  EXPECT_EQ(AuthzMessage("zeto.authz.json.no.item", a26).args, Args({a26}));
  EXPECT_EQ(AuthzMessage("zeto.authz.json.no.item", a27).args, Args({a27}));
  EXPECT_EQ(AuthzMessage("zeto.authz.json.no.item", a28).args, Args({a28}));
  EXPECT_EQ(AuthzMessage("zeto.authz.json.no.item", a30).defaultMessage,
            std::string("Element: (") + a30 + ") is not found");
}

TEST(Message, UnsignedInt) {
  AuthzMessage const message("zeto.authz.json.parse.item", 3u);
  EXPECT_EQ(message.defaultMessage, "Failed to parse item (3)");
  EXPECT_EQ(message.args, Args({"3"}));
  // This is the largest 32-bit unsigned value. Going through a signed int on the way to text would
  // turn it into -1.
  unsigned int const index = 4294967295u;
  AuthzMessage const max("zeto.authz.json.not.object.in.list", index);
  EXPECT_EQ(max.defaultMessage, "(4294967295) item is not an object");
  EXPECT_EQ(max.args, Args({"4294967295"}));
}

// The fallback text has no placeholder, so "x" does not show up in it but is still recorded in
// args.
TEST(Message, UnknownIdWithArgument) {
  AuthzMessage const message("zeto.authz.json", std::string("x"));
  EXPECT_EQ(message.id, "zeto.authz.json");
  EXPECT_EQ(message.defaultMessage, "Unknown message.");
  EXPECT_EQ(message.args, Args({"x"}));
}

// A surplus argument leaves the text as it is and is no error; args records it all the same.
TEST(Message, ArgumentOnIdWithoutPlaceholder) {
  AuthzMessage const message("zeto.authz.json.parse", "ignored");
  EXPECT_EQ(message.defaultMessage, "Failed to parse json");
  EXPECT_EQ(message.args, Args({"ignored"}));
}

// The argument is inserted as plain text. If the result were scanned again, the {1} inside it
// would be expanded once more and the unbalanced braces would be read as format syntax.
TEST(Message, ArgumentWithBracesIsNotRescanned) {
  AuthzMessage const message("zeto.authz.json.not.string", std::string("{1}{2}}{"));
  EXPECT_EQ(message.defaultMessage, "{1}{2}}{ is not a string");
  EXPECT_EQ(message.args, Args({"{1}{2}}{"}));
}

TEST(Message, ArgumentWithEmbeddedNulIsKeptWhole) {
  // The explicit length 3 is needed, because constructing from the literal alone would stop at the
  // NUL and yield just "a".
  std::string const element("a\0b", 3);
  AuthzMessage const message("zeto.authz.json.not.string", element);
  // The length is 3 for the argument plus 16 for " is not a string", 19 in all. Without it the
  // expected string would end at the NUL as well.
  EXPECT_EQ(message.defaultMessage, std::string("a\0b is not a string", 19));
  EXPECT_EQ(message.args, Args({element}));
}

TEST(Message, KeptWithoutLossInAMessageList) {
  // The list holds base objects, so each push_back keeps only the base part of the message. Id,
  // text and args must all survive that.
  std::list<Zeto::BaseMessage> messages;
  messages.push_back(AuthzMessage("zeto.authz.json.parse"));
  messages.push_back(AuthzMessage("zeto.authz.json.no.item", "privs"));
  messages.push_back(AuthzMessage("zeto.authz.json.parse.item", 2u));
  // A wrong size ends the test here, before the iterator below could be dereferenced past the end.
  ASSERT_EQ(messages.size(), 3u);
  auto it = messages.begin();
  EXPECT_EQ(it->id, "zeto.authz.json.parse");
  EXPECT_EQ(it->defaultMessage, "Failed to parse json");
  EXPECT_TRUE(it->args.empty());
  ++it;
  EXPECT_EQ(it->id, "zeto.authz.json.no.item");
  EXPECT_EQ(it->defaultMessage, "Element: (privs) is not found");
  EXPECT_EQ(it->args, Args({"privs"}));
  ++it;
  EXPECT_EQ(it->defaultMessage, "Failed to parse item (2)");
  EXPECT_EQ(it->args, Args({"2"}));
}

TEST(Message, Copyable) {
  AuthzMessage const original("zeto.authz.json.no.item", "privs");
  AuthzMessage const copy(original);
  EXPECT_EQ(copy.id, original.id);
  EXPECT_EQ(copy.defaultMessage, original.defaultMessage);
  EXPECT_EQ(copy.args, original.args);
}

// --- MakeMessage --------------------------------------------------------------------

TEST(MakeMessage, FillsTheTextAndTheArgument) {
  // MakeMessage gets the pattern from its caller, so "my.id" needs no catalogue entry.
  // Placeholders count from 1: {1} is the first argument.
  Zeto::BaseMessage const message = Zeto::MakeMessage("my.id", "value <{1}>", 12u);
  EXPECT_EQ(message.id, "my.id");
  EXPECT_EQ(message.defaultMessage, "value <12>");
  EXPECT_EQ(message.args, Args({"12"}));
}

// The pattern asks for a second argument that was not given. No exception comes out; the text
// written up to {2} is kept and the rest, " three", is lost, while args still holds the one
// argument in full.
TEST(MakeMessage, FormattingErrorIsDropped) {
  Zeto::BaseMessage const message =
      Zeto::MakeMessage("my.id", "one {1} two {2} three", std::string("A"));
  EXPECT_EQ(message.defaultMessage, "one A two ");
  EXPECT_EQ(message.args, Args({"A"}));
}

TEST(MakeMessage, SpecAppliesToTheTextOnly) {
  // One argument may fill several placeholders, each with its own format: 255 is ff in
  // hexadecimal. The recorded argument is the plain decimal form, whatever the placeholders ask
  // for.
  Zeto::BaseMessage const message = Zeto::MakeMessage("my.id", "[{1:x}] [{1:n}]", 255u);
  EXPECT_EQ(message.defaultMessage, "[ff] [255]");
  EXPECT_EQ(message.args, Args({"255"}));
}

// --- the three framework message ids -------------------------------------------------

TEST(FrameworkMessageIds, Texts) {
  // UnknownIds spells out the same three ids as literals, so a change to one of these constants
  // has to be repeated there.
  EXPECT_EQ(Zeto::kInvalidContentTypeMessageId, "zeto.invalid.content.type");
  EXPECT_EQ(Zeto::kRequestExceedsMaxSizeMessageId, "zeto.request.exceeds.max.size");
  EXPECT_EQ(Zeto::kInvalidRequestMessageId, "zeto.invalid.request");
}

}  // namespace
