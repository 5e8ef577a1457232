// SPDX-License-Identifier: Apache-2.0
// AuthnSchemasConfig tells which authentication schemes an operation
// accepts, declared per operation, per service (interface) or per package
// (any dotted prefix of an interface identifier). The application sets
// noAuthenticationScheme and anonymousOperations; the loader fills the three
// tables, keeping the first list declared for a name.
#ifndef AUTHZ_AUTHN_SCHEMAS_CONFIG_H_
#define AUTHZ_AUTHN_SCHEMAS_CONFIG_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/utility/string_view.hpp>

namespace Zeto {
namespace Authz {

struct AuthnSchemasConfig {
  using SchemeTable = std::map<std::string, std::vector<std::string>>;

  // Replaces `schemes` with the list of the most specific level that
  // declares the operation: the operation itself, its interface, then the
  // interface's dotted prefixes, longest first (never the interface
  // identifier itself, never the empty prefix). False, with `schemes`
  // untouched, when no level declares it.
  bool FindSchema(const std::string& operationId, std::vector<std::string>& schemes) const {
    if (Lookup(operationSchemes, operationId, schemes)) return true;
    const boost::string_view service = TrimLastToken(operationId);
    if (Lookup(serviceSchemes, service, schemes)) return true;
    for (boost::string_view prefix = TrimLastToken(service); !prefix.empty();
         prefix = TrimLastToken(prefix)) {
      if (Lookup(packageSchemes, prefix, schemes)) return true;
    }
    return false;
  }

  // `name` without its last "." and what follows; empty when there is no ".".
  static boost::string_view TrimLastToken(boost::string_view name) {
    const boost::string_view::size_type dot = name.rfind('.');
    return dot == boost::string_view::npos ? boost::string_view() : name.substr(0, dot);
  }

  std::string noAuthenticationScheme;
  std::set<std::string> anonymousOperations;
  SchemeTable packageSchemes;
  SchemeTable serviceSchemes;
  SchemeTable operationSchemes;

 private:
  static bool Lookup(const SchemeTable& table, boost::string_view key,
                     std::vector<std::string>& schemes) {
    const auto it = table.find(std::string(key.data(), key.size()));
    if (it == table.end()) return false;
    schemes = it->second;
    return true;
  }
};

}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_AUTHN_SCHEMAS_CONFIG_H_
