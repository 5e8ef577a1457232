// SPDX-License-Identifier: Apache-2.0
// FUZZ_CHECK(condition, what) states a property that a fuzz target checks on
// every input. When it does not hold, the target prints the property and
// `what` (made only then) and aborts: libFuzzer reports that as a crash and
// keeps the input, the replay driver as a failed test.
#ifndef FUZZ_FUZZ_CHECK_H_
#define FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Zeto {
namespace Fuzz {

[[noreturn]] inline void Broken(const char* property, const std::string& what, const char* file,
                                int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n  %s\n", file, line, property, what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace Fuzz
}  // namespace Zeto

#define FUZZ_CHECK(condition, what)                                                 \
  do {                                                                              \
    if (!(condition)) ::Zeto::Fuzz::Broken(#condition, (what), __FILE__, __LINE__); \
  } while (false)

#endif  // FUZZ_FUZZ_CHECK_H_
