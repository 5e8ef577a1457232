// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/serving_state.h"

#include <utility>

#include "authz/authn_schemas_config.h"

namespace Zeto {
namespace Authz {
namespace Filter {
namespace {

const std::vector<std::string>* Lookup(const AuthnSchemasConfig::SchemeTable& table,
                                       const std::string& key) {
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

// `text` as a key, in a buffer of the thread that stays allocated, so that a
// lookup by a part of an identifier allocates nothing.
const std::string& KeyText(boost::string_view text) {
  thread_local std::string buffer;
  buffer.assign(text.data(), text.size());
  return buffer;
}

}  // namespace

std::shared_ptr<const ServingState> ServingState::Make(
    std::shared_ptr<AuthzInfo> authzInfo, std::shared_ptr<PrivilegeChecker> privilegeChecker) {
  if (!authzInfo || !privilegeChecker) return nullptr;
  return std::make_shared<const ServingState>(std::move(authzInfo), std::move(privilegeChecker));
}

ServingState::ServingState(std::shared_ptr<AuthzInfo> authzInfo,
                           std::shared_ptr<PrivilegeChecker> privilegeChecker)
    : authzInfo_(std::move(authzInfo)),
      privilegeChecker_(std::move(privilegeChecker)),
      indexedPackages_(nullptr),
      indexedCount_(0) {
  if (!authzInfo_) return;
  const std::vector<Package>& packages = authzInfo_->packages;
  packageIndex_.reserve(packages.size());
  for (const Package& package : packages) {
    packageIndex_.emplace(package.name, &package);  // the first one stays
  }
  indexedPackages_ = packages.data();
  indexedCount_ = packages.size();
}

const std::vector<std::string>* ServingState::FindSchemes(const std::string& operationId) const {
  const AuthnSchemasConfig& config = authzInfo_->authnSchemas;
  if (const auto* schemes = Lookup(config.operationSchemes, operationId)) return schemes;
  const boost::string_view service = AuthnSchemasConfig::TrimLastToken(operationId);
  if (const auto* schemes = Lookup(config.serviceSchemes, KeyText(service))) return schemes;
  for (boost::string_view prefix = AuthnSchemasConfig::TrimLastToken(service); !prefix.empty();
       prefix = AuthnSchemasConfig::TrimLastToken(prefix)) {
    if (const auto* schemes = Lookup(config.packageSchemes, KeyText(prefix))) return schemes;
  }
  return nullptr;
}

const Package* ServingState::FindPackage(boost::string_view name) const {
  const std::vector<Package>& packages = authzInfo_->packages;
  // Deliberate (see doc/design.md): the index is used only while the package
  // list is the one it was made from.
  if (packages.data() == indexedPackages_ && packages.size() == indexedCount_) {
    const auto found = packageIndex_.find(KeyText(name));
    return found == packageIndex_.end() ? nullptr : found->second;
  }
  // The package list changed after the state was made: look it up as the
  // model does.
  for (const Package& package : packages) {
    if (boost::string_view(package.name) == name) return &package;
  }
  return nullptr;
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
