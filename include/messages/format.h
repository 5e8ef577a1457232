// SPDX-License-Identifier: Apache-2.0
// The message formatter: renders a template with brace
// placeholders ("{1}", "{}", "{2:08}") and a few typed arguments.
//
// Placeholders are positional only; "{{" and "}}" write one brace; a "}" that
// neither is doubled nor closes a placeholder is written as it stands. The only
// error is a placeholder that refers past the last argument: the error code
// becomes value 3 of GetFormatCategory() and the output stops before it.
//
// Format specs (after the ":" of a placeholder) are honoured only when they
// are printf flags, width and precision, optionally followed by one
// conversion (d i o u x X for numbers, s for texts), at most 13 characters in
// all, with width and precision of at most 1048576 (2^20, so that a short
// spec cannot cost gigabytes), and without a flag whose effect C leaves
// undefined for the conversion ("#" with s, d, i, u; "0" with s). Any other spec ("n", "*", "lu",
// "%", "1$", ...) is treated as an empty spec, so nothing but a well-formed directive ever reaches
// snprintf.
#ifndef MESSAGES_FORMAT_H_
#define MESSAGES_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <system_error>

#include <boost/utility/string_view.hpp>

#include "messages/export.h"

namespace Zeto {
namespace Detail {

// The formatting function of one argument: stream, format spec, value.
typedef void (*format_function)(std::ostream&, boost::string_view, void const*);

// One argument handed to the formatter. The caller owns the array and the
// values; the formatter only reads them during the call.
struct format_arg {
  void const* value;
  format_function format;
};

// Type-specific formatters; IsNumeric is true for the numeric formatter.
template <typename T, bool IsNumeric>
struct formatter;

// NUL-terminated text; the value is the character pointer itself. A null
// pointer renders as nothing.
template <>
struct formatter<char const*, false> {
  MESSAGES_EXPORT static void call(std::ostream& os, boost::string_view spec, void const* value);
};

// std::string; the value points to the string. With an empty (or unusable)
// spec or "s" every byte is written, embedded NULs included; otherwise the
// printf-style path stops at the first NUL.
template <>
struct formatter<std::string, false> {
  MESSAGES_EXPORT static void call(std::ostream& os, boost::string_view spec, void const* value);
};

// 32-bit unsigned number; the value points to it. Directive '%' + spec + 'u',
// unless the spec ends with its own conversion letter.
template <>
struct formatter<unsigned int, true> {
  static_assert(sizeof(unsigned int) == 4, "the numeric formatter expects a 32-bit unsigned int");
  MESSAGES_EXPORT static void call(std::ostream& os, boost::string_view spec, void const* value);
};

// Writes the rendered template to os. On the first error sets ec to value 3
// of GetFormatCategory() and returns; on success leaves ec untouched.
MESSAGES_EXPORT void FormatTo(std::ostream& os, boost::string_view fmt, format_arg const* args,
                              std::size_t count, std::error_code& ec);

// FormatTo into a fresh string stream; returns the text written, also on error.
MESSAGES_EXPORT std::string Format(boost::string_view fmt, format_arg const* args,
                                   std::size_t count, std::error_code& ec);

// strtoull (base 10) of at most the first 20 characters of text. If used is
// not null it receives the number of characters that the conversion used.
inline std::uint64_t format_atoi(boost::string_view text, std::size_t* used = nullptr) {
  char buffer[21] = {};
  std::size_t const length = text.size() < 20 ? text.size() : 20;
  if (length != 0) std::memcpy(buffer, text.data(), length);
  char* end = buffer;
  std::uint64_t const result = std::strtoull(buffer, &end, 10);
  if (used != nullptr) *used = static_cast<std::size_t>(end - buffer);
  return result;
}

// The characters of text from start up to end, cut at the end of the view;
// empty when start is not less than the view's length.
inline boost::string_view format_substr(boost::string_view text, std::size_t start,
                                        std::size_t end) {
  if (start >= text.size()) return boost::string_view();
  return text.substr(start, end - start);
}

template <typename T>
struct format_always_false {
  static constexpr bool value = false;
};

// How an argument of type T becomes a format_arg.
template <typename T>
struct format_arg_maker {
  static_assert(format_always_false<T>::value,
                "Zeto::FormatImpl: unsupported argument type (use std::string, char const*, a "
                "character array or unsigned int)");
};

template <>
struct format_arg_maker<std::string> {
  static format_arg make(std::string const& value) {
    return format_arg{&value, &formatter<std::string, false>::call};
  }
};

template <>
struct format_arg_maker<char const*> {
  static format_arg make(char const* const& value) {
    return format_arg{value, &formatter<char const*, false>::call};
  }
};

template <>
struct format_arg_maker<char*> {
  static format_arg make(char* const& value) {
    return format_arg{value, &formatter<char const*, false>::call};
  }
};

template <std::size_t M>
struct format_arg_maker<char[M]> {
  static format_arg make(char const (&value)[M]) {
    return format_arg{&value[0], &formatter<char const*, false>::call};
  }
};

template <>
struct format_arg_maker<unsigned int> {
  static format_arg make(unsigned int const& value) {
    return format_arg{&value, &formatter<unsigned int, true>::call};
  }
};

}  // namespace Detail

// Typed front end: formats fmt with N arguments. A formatting error is
// dropped; the result then ends where the missing argument would have been.
template <std::size_t N>
struct FormatImpl {
  template <typename... Args>
  static std::string call(boost::string_view fmt, Args const&... args) {
    static_assert(sizeof...(Args) == N, "Zeto::FormatImpl<N>::call takes exactly N arguments");
    Detail::format_arg const array[N == 0 ? 1 : N] = {
        Detail::format_arg_maker<Args>::make(args)...};
    std::error_code ec(0, std::system_category());
    return Detail::Format(fmt, array, N, ec);
  }
};

}  // namespace Zeto
#endif  // MESSAGES_FORMAT_H_
