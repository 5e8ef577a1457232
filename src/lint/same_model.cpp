// SPDX-License-Identifier: Apache-2.0
#include "authz/lint/same_model.h"

#include "lint/lint_context.h"

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

// Lists compare by content; a missing list differs from an empty one.
bool SameList(const PrivilegeList& a, const PrivilegeList& b) {
  // This test must come before the dereference below: past it, both lists are known to be present.
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool SameMethod(const Method& a, const Method& b) {
  if (!SameList(a.privileges, b.privileges)) return false;
  // Equal sizes let the loop test only y against its end while x advances in step; without this
  // check x could run past the end of a shorter container.
  if (a.paramPrivileges.size() != b.paramPrivileges.size()) return false;
  auto x = a.paramPrivileges.begin();
  for (auto y = b.paramPrivileges.begin(); y != b.paramPrivileges.end(); ++x, ++y) {
    if (x->first != y->first || !SameList(x->second, y->second)) return false;
  }
  return true;
}

}  // namespace

// The package name is not compared here; SameModel does that itself. Methods are paired by
// position, and both the key and the content of each pair must match.
bool SamePackage(const Package& a, const Package& b) {
  if (!SameList(a.defaultPrivileges, b.defaultPrivileges)) return false;
  if (a.methods.size() != b.methods.size()) return false;
  auto x = a.methods.begin();
  for (auto y = b.methods.begin(); y != b.methods.end(); ++x, ++y) {
    if (x->first != y->first || !SameMethod(x->second, y->second)) return false;
  }
  return true;
}

// Packages are compared index by index, so their order counts: A, B against B, A already differs
// at index 0. The authentication settings are compared only once all packages match.
bool SameModel(const AuthzInfo& a, const AuthzInfo& b) {
  if (a.packages.size() != b.packages.size()) return false;
  for (std::size_t i = 0; i < a.packages.size(); ++i) {
    if (a.packages[i].name != b.packages[i].name || !SamePackage(a.packages[i], b.packages[i])) {
      return false;
    }
  }
  const AuthnSchemasConfig& x = a.authnSchemas;
  const AuthnSchemasConfig& y = b.authnSchemas;
  return x.noAuthenticationScheme == y.noAuthenticationScheme &&
         x.anonymousOperations == y.anonymousOperations && x.packageSchemes == y.packageSchemes &&
         x.serviceSchemes == y.serviceSchemes && x.operationSchemes == y.operationSchemes;
}

bool SamePrivileges(const PrivilegeMap& a, const PrivilegeMap& b) { return a == b; }

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
