// SPDX-License-Identifier: Apache-2.0
// Localisation: the locale a value is adapted for (language preferences and
// a time zone) and the localizer that renders texts for it. The stand-in
// keeps texts in their default language.
#ifndef FRAMEWORK_LOCALIZATION_H_
#define FRAMEWORK_LOCALIZATION_H_

#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/export.h"

namespace Zeto {
namespace L10n {

// Language tags in order of preference, most preferred first.
using LanguagePreference = std::vector<std::string>;

struct ZETO_EXPORT LocaleHelpers {
  // The preference list for a locale text such as "en_US" or "C". An empty
  // text gives an empty list and sets `error` to invalid_argument.
  static LanguagePreference MakeLanguagePreference(const std::string& locale,
                                                   std::error_code& error);
};

class TimezoneSpec {
 public:
  explicit TimezoneSpec(std::string name) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }

 private:
  std::string name_;
};

// The default locale: languages "en_US" then "C", time zone "Etc/UTC".
struct ZETO_EXPORT LocaleSpec {
  LocaleSpec();

  std::error_code languageError;
  std::error_code fallbackError;
  LanguagePreference languages;
  LanguagePreference fallbackLanguages;
  TimezoneSpec timezone;
};

class Localizer {
 public:
  Localizer() = default;
};

// What one request is localised with: a localizer and a locale.
class RequestLocalizer {
 public:
  RequestLocalizer(std::shared_ptr<const Localizer> localizer,
                   std::shared_ptr<const LocaleSpec> locale)
      : localizer_(std::move(localizer)), locale_(std::move(locale)) {}

  const std::shared_ptr<const Localizer>& GetLocalizer() const { return localizer_; }
  const std::shared_ptr<const LocaleSpec>& GetLocale() const { return locale_; }

 private:
  std::shared_ptr<const Localizer> localizer_;
  std::shared_ptr<const LocaleSpec> locale_;
};

}  // namespace L10n
}  // namespace Zeto
#endif  // FRAMEWORK_LOCALIZATION_H_
