// SPDX-License-Identifier: Apache-2.0
// The message catalogue of libzeto-authz.
#include "authz/authz_messages.h"

#include <boost/utility/string_view.hpp>

namespace Zeto {
namespace {

// Turns a message id into its default English text by scanning a fixed table from top to bottom.
// Both fields point at string literals, so an entry owns nothing and stays valid for the whole
// run. An id that no row holds gets a fixed fallback text instead of an error, and placeholders
// such as {1} come back unfilled.
struct CatalogueEntry {
  char const* id;
  char const* text;
};

// Order matters: the first matching id wins.
constexpr CatalogueEntry kCatalogue[] = {
    {"zeto.authz.json.parse", "Failed to parse json"},
    {"zeto.authz.json.not.array", "Element: {1} is not an array"},
    {"zeto.authz.json.not.object.in.list", "({1}) item is not an object"},
    {"zeto.authz.json.not.string", "{1} is not a string"},
    {"zeto.authz.json.parse.item", "Failed to parse item ({1})"},
    {"zeto.authz.json.parse.type", "Unexpected parsed item type"},
    {"zeto.authz.json.no.item", "Element: ({1}) is not found"},
    {"zeto.authz.json.reject.anon", "Anonymous authentication schema not allowed"},
    {"zeto.authz.json.priv.not.string", "Privilege ({1}) is not a string"},
    {"zeto.authz.error.extract.args", "Error occurred while extracting arguments: {1}"},
    {"zeto.authz.error.no.user", "No username in authn data"},
    {"zeto.authz.error.unauthorized", "Unauthorized"},
    {"zeto.authz.error.no.privs", "The following ({1}) privileges are insufficient to user"},
    {"zeto.authz.json.not.object", "Element: {1} is not an object"},
    {"zeto.authentication.metadata.required",
     "Missing required authentication metadata for operation {1}"},
};

// Adding or removing a row stops the build until this number is changed with it.
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == 15, "the catalogue holds exactly 15 ids");

constexpr char kUnknownMessage[] = "Unknown message.";

}  // namespace

template <>
std::string Message<Authz::AuthzTag>::DefaultMessageForId(std::string const& id) {
  // The view wraps the id without copying it. The comparison covers the full length, so
  // "zeto.authz.json.parse" does not match the row "zeto.authz.json.parse.item".
  boost::string_view const wanted(id.data(), id.size());
  for (CatalogueEntry const& entry : kCatalogue) {
    if (wanted == boost::string_view(entry.id)) return entry.text;
  }
  return kUnknownMessage;
}

}  // namespace Zeto
