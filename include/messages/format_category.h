// SPDX-License-Identifier: Apache-2.0
// The error category of the message formatter. There is one
// process-wide instance, returned by GetFormatCategory().
#ifndef MESSAGES_FORMAT_CATEGORY_H_
#define MESSAGES_FORMAT_CATEGORY_H_

#include <string>
#include <system_error>

#include "messages/export.h"

namespace Zeto {

class MESSAGES_EXPORT FormatCategory : public std::error_category {
 public:
  ~FormatCategory() override;
  // "zETO Format Error".
  char const* name() const noexcept override;
  // 1 "Named argument not found.", 2 "Empty Named specifier found.",
  // 3 "More specifiers than expected.", any other value "format error".
  std::string message(int value) const override;
};

// The one FormatCategory of the process (a function-local static).
MESSAGES_EXPORT FormatCategory const& GetFormatCategory();

}  // namespace Zeto
#endif  // MESSAGES_FORMAT_CATEGORY_H_
