// SPDX-License-Identifier: Apache-2.0
#include "framework/localization.h"

namespace Zeto {
namespace L10n {

// Turns a locale name into a list of accepted languages, the full name first and then the part
// before its first underscore, and uses this for the defaults of LocaleSpec. An empty name sets
// `error`, which is otherwise left as it was.
LanguagePreference LocaleHelpers::MakeLanguagePreference(const std::string& locale,
                                                         std::error_code& error) {
  if (locale.empty()) {
    error = std::make_error_code(std::errc::invalid_argument);
    return LanguagePreference();
  }
  LanguagePreference preference{locale};
  // "en_US" also accepts plain "en".
  const std::string::size_type underscore = locale.find('_');
  // "C" has no underscore and stays alone; "_US" would add an empty language, so position 0 is
  // excluded.
  if (underscore != std::string::npos && underscore > 0) {
    preference.push_back(locale.substr(0, underscore));
  }
  return preference;
}

LocaleSpec::LocaleSpec()
    : languages(LocaleHelpers::MakeLanguagePreference("en_US", languageError)),
      fallbackLanguages(LocaleHelpers::MakeLanguagePreference("C", fallbackError)),
      timezone("Etc/UTC") {}

}  // namespace L10n
}  // namespace Zeto
