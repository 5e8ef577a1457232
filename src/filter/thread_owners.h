// SPDX-License-Identifier: Apache-2.0
// ThreadOwners holds one shared value and gives every thread that asks for it
// an owner of its own: a std::shared_ptr to the value whose control block
// belongs to that thread, so that the copies a thread makes count on a cache
// line that no other thread writes. Each thread's owner holds one reference
// to the value itself.
//
// Replace swaps the value and, before it returns, replaces the owner of every
// thread (idle ones too) with an owner of the new value, so that from then on
// the previous value is kept alive only by the copies still in use. An
// exiting thread releases its owners, and so does the destructor.
//
// A replaceable value's owner is guarded by a lock of its slot, taken by the
// slot's thread for a few instructions per use and by Replace, the
// destructor and the thread's exit: calls on different threads never wait
// for each other. A fixed value (never replaced) is read without that lock
// once the thread has its owner: only the destructor, which runs when no
// call is using the ThreadOwners, and the thread's own exit take it away.
#ifndef AUTHZ_SRC_FILTER_THREAD_OWNERS_H_
#define AUTHZ_SRC_FILTER_THREAD_OWNERS_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Detail {

class ThreadOwners {
 public:
  enum class Kind { kReplaceable, kFixed };
  // Gives a part of the value that each thread owns apart (with a control
  // block of its own), for what must keep that part alive without keeping
  // the rest of the value.
  using Part = std::shared_ptr<const void> (*)(const void* value);

  ThreadOwners(std::shared_ptr<const void> value, Kind kind, Part part = nullptr);
  ~ThreadOwners();
  ThreadOwners(const ThreadOwners&) = delete;
  ThreadOwners& operator=(const ThreadOwners&) = delete;

  // The value as a T, owned through this thread's owner (null when the value
  // is null). Taking it counts once, on this thread's control block.
  template <typename T>
  std::shared_ptr<const T> ForThisThread() const {
    Slot& slot = slotForThisThread();
    if (kind_ == Kind::kFixed && slot.owner) return As<T>(slot.owner);
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.owner) fill(slot);
    return As<T>(slot.owner);
  }
  // The same, and in `part` the value's part, owned through this thread's
  // owner of that part.
  template <typename T, typename P>
  std::shared_ptr<const T> ForThisThread(std::shared_ptr<const P>& part) const {
    Slot& slot = slotForThisThread();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.owner) fill(slot);
    part = As<P>(slot.partOwner);
    return As<T>(slot.owner);
  }

  // The value, owned as it was given.
  std::shared_ptr<const void> Shared() const;

  // Makes `value` the value and returns the previous one, once no thread's
  // owner holds it any more; the caller releases it. Only for a replaceable
  // value.
  std::shared_ptr<const void> Replace(std::shared_ptr<const void> value);

  // One thread's owner of the value, on cache lines of its own.
  struct alignas(64) Slot {
    std::mutex mutex;
    // Aliases the value; its control block belongs to the slot's thread.
    std::shared_ptr<const void> owner;
    std::shared_ptr<const void> partOwner;  // the same for the value's part
    std::atomic<bool> retired{false};       // the ThreadOwners is gone
    std::atomic<bool> threadGone{false};    // the slot's thread has exited
  };

 private:
  template <typename T>
  static std::shared_ptr<const T> As(const std::shared_ptr<const void>& owner) {
    return std::shared_ptr<const T>(owner, static_cast<const T*>(owner.get()));
  }
  // An owner of `value` with a control block of its own.
  static std::shared_ptr<const void> MakeOwner(std::shared_ptr<const void> value);

  // Makes this thread's owners of the current value (the caller holds the
  // slot's lock).
  void fill(Slot& slot) const;
  // Makes the slot's owners of `value` (the caller holds the slot's lock).
  void install(Slot& slot, const std::shared_ptr<const void>& value) const;
  Slot& slotForThisThread() const;
  // Takes every thread's owners out of their slot and gives each live thread
  // owners of `*next` instead (none when `next` is null); with `retire`, marks
  // the slots of a ThreadOwners that goes away. The caller releases what it
  // returns.
  std::vector<std::shared_ptr<const void>> exchangeOwners(const std::shared_ptr<const void>* next,
                                                          bool retire) const;

  const std::uint64_t id_;  // never reused: a thread's cache is keyed by it
  const Kind kind_;
  const Part part_;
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
