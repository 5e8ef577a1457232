// SPDX-License-Identifier: Apache-2.0
// ThreadOwners holds one shared value and gives every thread that asks for it
// an owner of its own: a std::shared_ptr to the value whose control block
// belongs to that thread, so that the copies a thread makes count on a cache
// line that no other thread writes. Each thread's owner holds one reference
// to the value itself.
//
// Replace swaps the value and, before it returns, releases the owner of every
// thread (idle ones too), so that from then on the previous value is kept
// alive only by the copies still in use. An exiting thread releases its
// owners, and so does the destructor.
//
// A thread's owner is guarded by a lock of its own, taken by that thread for
// a few instructions per use and by Replace, the destructor and the thread's
// exit: calls on different threads never wait for each other.
#ifndef AUTHZ_SRC_FILTER_THREAD_OWNERS_H_
#define AUTHZ_SRC_FILTER_THREAD_OWNERS_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Detail {

class ThreadOwners {
 public:
  explicit ThreadOwners(std::shared_ptr<const void> value);
  ~ThreadOwners();
  ThreadOwners(const ThreadOwners&) = delete;
  ThreadOwners& operator=(const ThreadOwners&) = delete;

  // The value, owned through this thread's owner (null when the value is).
  std::shared_ptr<const void> ForThisThread() const;
  // The value, owned as it was given.
  std::shared_ptr<const void> Shared() const;
  // Makes `value` the value and returns the previous one, once no thread's
  // owner holds it any more; the caller releases it.
  std::shared_ptr<const void> Replace(std::shared_ptr<const void> value);

  struct Slot;

 private:
  Slot& slotForThisThread() const;
  // Takes every thread's owner out of its slot (and marks the slots retired
  // when the ThreadOwners goes away); the caller releases them.
  std::vector<std::shared_ptr<const void>> takeOwners(bool retire) const;

  const std::uint64_t id_;  // never reused: a thread's cache is keyed by it
  mutable std::mutex replaceMutex_;
  mutable std::mutex valueMutex_;
  std::shared_ptr<const void> value_;
  mutable std::mutex slotsMutex_;
  mutable std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_THREAD_OWNERS_H_
