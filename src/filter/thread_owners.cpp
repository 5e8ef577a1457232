// SPDX-License-Identifier: Apache-2.0
#include "filter/thread_owners.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Zeto {
namespace Authz {
namespace Detail {

namespace {

using Slot = ThreadOwners::Slot;

std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Moves the slot's owners to `owners` (the caller holds the slot's lock and
// releases them later).
void MoveOwners(Slot& slot, std::vector<std::shared_ptr<const void>>& owners) {
  if (slot.owner) owners.push_back(std::move(slot.owner));
  if (slot.partOwner) owners.push_back(std::move(slot.partOwner));
}

// The slots of one thread, keyed by the id of their ThreadOwners. At thread
// exit every owner is released.
struct ThreadCache {
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Slot> slot;
  };
  std::vector<Entry> entries;

  ~ThreadCache() {
    std::vector<std::shared_ptr<const void>> owners;
    for (const Entry& entry : entries) {
      std::lock_guard<std::mutex> lock(entry.slot->mutex);
      entry.slot->threadGone.store(true, std::memory_order_release);
      MoveOwners(*entry.slot, owners);
    }
  }
};

thread_local ThreadCache threadCache;

}  // namespace

ThreadOwners::ThreadOwners(std::shared_ptr<const void> value, Kind kind, Part part)
    : id_(NextId()), kind_(kind), part_(part), value_(std::move(value)) {}

void ThreadOwners::fill(Slot& slot) const { install(slot, Shared()); }

void ThreadOwners::install(Slot& slot, const std::shared_ptr<const void>& value) const {
  slot.owner = MakeOwner(value);
  if (part_ != nullptr && value) slot.partOwner = MakeOwner(part_(value.get()));
}

std::shared_ptr<const void> ThreadOwners::MakeOwner(std::shared_ptr<const void> value) {
  if (!value) return nullptr;
  // A cache line of its own for the count, whoever allocates it: owners that
  // Replace makes for several threads one after the other do not share one.
  struct alignas(64) Hold {
    std::shared_ptr<const void> value;
  };
  auto hold = std::make_shared<const Hold>(Hold{std::move(value)});
  return std::shared_ptr<const void>(hold, hold->value.get());
}

ThreadOwners::~ThreadOwners() { exchangeOwners(nullptr, /*retire=*/true); }

std::shared_ptr<const void> ThreadOwners::Shared() const {
  std::lock_guard<std::mutex> lock(valueMutex_);
  return value_;
}

std::shared_ptr<const void> ThreadOwners::Replace(std::shared_ptr<const void> value) {
  std::vector<std::shared_ptr<const void>> released;
  const std::shared_ptr<const void> next = value;
  {
    std::lock_guard<std::mutex> replacing(replaceMutex_);
    {
      std::lock_guard<std::mutex> lock(valueMutex_);
      value_.swap(value);  // `value` now holds the previous one
    }
    // Each thread's owner of the previous value is released, and the thread
    // gets one of the new value at once, so that its next call takes no
    // lock but its own. A thread that fills its slot after the swap reads the
    // new value anyway.
    released = exchangeOwners(&next, /*retire=*/false);
  }
  // The previous owners go here, outside every lock; `value`, the previous
  // value, still holds it.
  return value;
}

std::vector<std::shared_ptr<const void>> ThreadOwners::exchangeOwners(
    const std::shared_ptr<const void>* next, bool retire) const {
  std::vector<std::shared_ptr<Slot>> slots;
  {
    std::lock_guard<std::mutex> lock(slotsMutex_);
    slots = slots_;
  }
  std::vector<std::shared_ptr<const void>> owners;
  owners.reserve(2 * slots.size());
  for (const std::shared_ptr<Slot>& slot : slots) {
    std::lock_guard<std::mutex> lock(slot->mutex);
    if (retire) slot->retired.store(true, std::memory_order_release);
    MoveOwners(*slot, owners);
    if (next != nullptr && !slot->threadGone.load(std::memory_order_acquire)) {
      install(*slot, *next);
    }
  }
  return owners;
}

ThreadOwners::Slot& ThreadOwners::slotForThisThread() const {
  std::vector<ThreadCache::Entry>& entries = threadCache.entries;
  for (const ThreadCache::Entry& entry : entries) {
    if (entry.id == id_) return *entry.slot;
  }
  // First use on this thread: forget the slots of ThreadOwners that are gone.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const ThreadCache::Entry& entry) {
                                 return entry.slot->retired.load(std::memory_order_acquire);
                               }),
                entries.end());
  auto slot = std::make_shared<Slot>();
  {
    std::lock_guard<std::mutex> lock(slotsMutex_);
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                [](const std::shared_ptr<Slot>& each) {
                                  return each->threadGone.load(std::memory_order_acquire);
                                }),
                 slots_.end());
    slots_.push_back(slot);
  }
  entries.push_back(ThreadCache::Entry{id_, slot});
  return *entries.back().slot;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
