// SPDX-License-Identifier: Apache-2.0
// Runs a function on a thread with a small stack, so that a test can show
// that some work does not recurse once per level of its input.
#ifndef AUTHZ_TESTS_SMALL_STACK_H_
#define AUTHZ_TESTS_SMALL_STACK_H_

#include <cstddef>
#include <functional>
#include <pthread.h>

// False when the thread could not be started.
inline bool RunOnSmallStack(const std::function<void()>& work, std::size_t bytes = 256 * 1024) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool started = pthread_attr_setstacksize(&attributes, bytes) == 0;
  pthread_t thread;
  started = started && pthread_create(
                           &thread, &attributes,
                           [](void* argument) -> void* {
                             (*static_cast<const std::function<void()>*>(argument))();
                             return nullptr;
                           },
                           const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  return started && pthread_join(thread, nullptr) == 0;
}

#endif  // AUTHZ_TESTS_SMALL_STACK_H_
