// SPDX-License-Identifier: Apache-2.0
// AuthzInfo is the authorization model of one service: its packages with
// their privileges and the authentication-scheme tables. Loaders fill it
// before any call is served; afterwards any number of threads may read it
// without locking, and it must not change.
#ifndef AUTHZ_AUTHZ_INFO_H_
#define AUTHZ_AUTHZ_INFO_H_

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/utility/string_view.hpp>

#include "authz/authn_schemas_config.h"
#include "authz/method_collection_privilege.h"
#include "authz/method_params_privilege.h"
#include "authz/package.h"
#include "framework/data_value.h"
#include "framework/method_identifier.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {

struct AuthzInfo {
  // Constants of the path syntax.
  struct Cfg {
    static boost::string_view dot() { return boost::string_view(".", 1); }
    static boost::string_view hashAndKey() { return boost::string_view("#key", 4); }
    static boost::string_view hashAndValue() { return boost::string_view("#value", 6); }
    static std::size_t lenHashAndKey() {
      static const std::size_t length = hashAndKey().size();
      return length;
    }
    static std::size_t lenHashAndValue() {
      static const std::size_t length = hashAndValue().size();
      return length;
    }
  };

  // Receives every value that a parameter path reaches in a call's input.
  using ValueCallback = std::function<void(const std::shared_ptr<const Data::DataValue>&)>;

  // Walks a value along a parameter path (visit_value_visitor.h).
  class VisitValueVisitor;
  // Turns the strings a path reached into requirements (authz_value_visitor.h).
  template <typename OutputIterator>
  class AuthzValueVisitor;

  // The package name of an interface identifier: the text before its last
  // "."; empty when there is none.
  static boost::string_view ExtractPackageName(boost::string_view interfaceId) {
    return AuthnSchemasConfig::TrimLastToken(interfaceId);
  }

  // Returns the text before the first "." of `path` and leaves in `path` the
  // text after it. Without a ".", returns all of `path` and leaves it empty.
  static boost::string_view GetToFrontDotAndEraseIt(boost::string_view& path) {
    const std::size_t dot = path.find(Cfg::dot());
    if (dot == boost::string_view::npos) {
      const boost::string_view front = path;
      path = boost::string_view();
      return front;
    }
    const boost::string_view front = path.substr(0, dot);
    path.remove_prefix(dot + Cfg::dot().size());
    return front;
  }

  // Writes through `out` the operation's argument-independent requirement
  // (its own non-empty privileges, else its package's default privileges,
  // on the operation identifier as object; at most one record) and returns
  // its per-argument requirements in ascending path order (never null).
  template <typename OutputIterator>
  std::shared_ptr<std::vector<MethodParamsPrivilege>> GetMethodPrivilegeSpec(
      const std::shared_ptr<const Core::MethodIdentifier>& method, OutputIterator out) const {
    auto result = std::make_shared<std::vector<MethodParamsPrivilege>>();
    const std::string& interfaceName = method->GetInterfaceName();
    std::string operationId = interfaceName;
    operationId.append(Cfg::dot().data(), Cfg::dot().size());
    operationId += method->GetMethodName();
    const boost::string_view packageName = ExtractPackageName(interfaceName);

    const Package* package = nullptr;
    for (const Package& candidate : packages) {
      if (boost::string_view(candidate.name) == packageName) {
        package = &candidate;
        break;
      }
    }
    if (package == nullptr) return result;

    const auto found = package->methods.find(operationId);
    if (found != package->methods.end()) {
      const Method& operation = found->second;
      const bool ownPrivileges = operation.privileges && !operation.privileges->empty();
      if (ownPrivileges) {
        *out = MethodCollectionPrivilege(operationId, operationId, std::string(),
                                         operation.privileges);
        ++out;
      }
      for (const auto& param : operation.paramPrivileges) {
        result->push_back(MethodParamsPrivilege(param.first, operationId, param.second));
      }
      if (ownPrivileges) return result;
    }
    if (package->defaultPrivileges) {
      *out = MethodCollectionPrivilege(operationId, operationId, std::string(),
                                       package->defaultPrivileges);
      ++out;
    }
    return result;
  }

  // Walks `input` along the path of every parameter requirement, in order,
  // and writes through `out` one requirement per string found (that
  // parameter's privileges on that string). False when a path holds
  // nothing after its method name, or when a path reached a value that
  // cannot name an object (anything but strings, lists and optionals of
  // them) or an empty list; the remaining parameters are then not
  // walked, and what was written must be discarded. Paths that reach nothing
  // only add messages; a null input holds nothing.
  template <typename OutputIterator>
  static bool ExtractFromArguments(
      const std::shared_ptr<std::vector<MethodParamsPrivilege>>& paramPrivileges,
      const std::shared_ptr<const Data::DataValue>& input, OutputIterator out,
      std::list<BaseMessage>& messages);

  // Drops the method-name segment of `path` (up to its first ".") and walks
  // `input` along the rest, calling `callback` for every value reached.
  // False, with a message, only when nothing follows the method name.
  static bool RemoveMethodNameAndVisitValueByPath(
      boost::string_view path, const std::shared_ptr<const Data::DataValue>& input,
      ValueCallback callback, std::list<BaseMessage>& messages);

  std::vector<Package> packages;  // in load order; lookups take the first match
  AuthnSchemasConfig authnSchemas;
};

}  // namespace Authz
}  // namespace Zeto

// The nested visitors and the functions that use them need AuthzInfo to be
// complete; each of these headers includes this one first.
#include "authz/authz_value_visitor.h"
#include "authz/visit_value_visitor.h"

#endif  // AUTHZ_AUTHZ_INFO_H_
