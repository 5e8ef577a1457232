// SPDX-License-Identifier: Apache-2.0
// Progress of a call, passed with every result: a finished call reports
// minimum 0, maximum 1, current 1.
#ifndef FRAMEWORK_PROGRESS_H_
#define FRAMEWORK_PROGRESS_H_

#include <cstdint>

namespace Zeto {

struct Progress {
  int64_t minimum;
  int64_t maximum;
  int64_t current;
};

}  // namespace Zeto
#endif  // FRAMEWORK_PROGRESS_H_
