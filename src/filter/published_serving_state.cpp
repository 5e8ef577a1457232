// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/published_serving_state.h"

#include <utility>

#include "filter/thread_owners.h"

namespace Zeto {
namespace Authz {
namespace Filter {

namespace {

// The part of a state that the records of a call hold: its model.
std::shared_ptr<const void> ModelOf(const void* state) {
  // The cast holds because the constructor and both Publish methods hand the owners nothing but
  // ServingState objects.
  return static_cast<const ServingState*>(state)->GetAuthzInfo();
}

}  // namespace

PublishedServingState::PublishedServingState(std::shared_ptr<const ServingState> initial)
    : owners_(std::make_unique<Detail::ThreadOwners>(
          std::move(initial), Detail::ThreadOwners::Kind::kReplaceable, ModelOf)) {}

// Defaulted here, where ThreadOwners is a complete type, as destroying the unique_ptr requires.
PublishedServingState::~PublishedServingState() = default;

bool PublishedServingState::Publish(std::shared_ptr<const ServingState> state) {
  if (!state) return false;
  std::shared_ptr<const void> previous;
  {
    std::lock_guard<std::mutex> lock(publishMutex_);
    previous = owners_->Replace(std::move(state));
  }
  return true;  // `previous` goes here, outside the lock, unless calls still hold it
}

bool PublishedServingState::Publish(const Derive& derive) {
  // Declared outside the locked block so that the last release of an old state, which may destroy
  // a whole model, does not hold up other publishers.
  std::shared_ptr<const void> previous;
  {
    std::lock_guard<std::mutex> lock(publishMutex_);
    // `derive` runs under the lock, so no other publication can fall between reading the current
    // state and replacing it. It must therefore not publish to this object itself: the mutex is
    // not recursive. A null result leaves the current state in service.
    std::shared_ptr<const ServingState> state = derive(Current());
    if (!state) return false;
    previous = owners_->Replace(std::move(state));
  }
  return true;
}

std::shared_ptr<const ServingState> PublishedServingState::Current() const {
  return std::static_pointer_cast<const ServingState>(owners_->Shared());
}

std::shared_ptr<const ServingState> PublishedServingState::CurrentForThisThread() const {
  return owners_->ForThisThread<ServingState>();
}

std::shared_ptr<const ServingState> PublishedServingState::currentForThisThread(
    std::shared_ptr<const AuthzInfo>& model) const {
  return owners_->ForThisThread<ServingState>(model);
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
