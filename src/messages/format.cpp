// SPDX-License-Identifier: Apache-2.0
// The message formatter and its error category.
#include "messages/format.h"

#include <climits>
#include <cstdio>
#include <sstream>
#include <vector>

#include "messages/format_category.h"

namespace Zeto {

FormatCategory::~FormatCategory() = default;

char const* FormatCategory::name() const noexcept { return "zETO Format Error"; }

std::string FormatCategory::message(int value) const {
  switch (value) {
    case 1:
      return "Named argument not found.";
    case 2:
      return "Empty Named specifier found.";
    case 3:
      return "More specifiers than expected.";
    default:
      return "format error";
  }
}

FormatCategory const& GetFormatCategory() {
  static FormatCategory const category;
  return category;
}

namespace Detail {
namespace {

// Longest spec that is honoured: '%' + 13 characters + an appended
// conversion + NUL fill the 16-character directive buffer exactly.
constexpr std::size_t kMaxSpecLength = 13;
constexpr std::size_t kDirectiveSize = 16;

// A spec split into what goes before the conversion and the conversion.
struct PrintfSpec {
  bool valid;
  boost::string_view body;  // flags, width, precision
  char conversion;          // the conversion letter to use
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits starting at pos; false if its value exceeds INT_MAX.
bool SkipNumber(boost::string_view spec, std::size_t& pos) {
  unsigned long long value = 0;
  while (pos < spec.size() && IsDigit(spec[pos])) {
    value = value * 10 + static_cast<unsigned long long>(spec[pos] - '0');
    if (value > static_cast<unsigned long long>(INT_MAX)) return false;
    ++pos;
  }
  return true;
}

// Checks spec against  [-+ #0]* [1-9][0-9]* (.[0-9]*)? conversion?  where the
// conversion is one of `conversions`; `fallback` is used when it is absent.
// Flags that C leaves undefined for the resulting conversion make the spec
// unusable: '#' is defined only for o, x, X; '0' only for the integer ones.
// Deliberate (see doc/design.md): only well-formed printf specs reach snprintf.
PrintfSpec ParseSpec(boost::string_view spec, char const* conversions, char fallback) {
  PrintfSpec const invalid{false, boost::string_view(), fallback};
  if (spec.size() > kMaxSpecLength) return invalid;
  std::size_t pos = 0;
  bool alternate = false;
  bool zero = false;
  while (pos < spec.size()) {
    char const c = spec[pos];
    if (c == '#') {
      alternate = true;
    } else if (c == '0') {
      zero = true;
    } else if (c != '-' && c != '+' && c != ' ') {
      break;
    }
    ++pos;
  }
  if (!SkipNumber(spec, pos)) return invalid;
  if (pos < spec.size() && spec[pos] == '.') {
    ++pos;
    if (!SkipNumber(spec, pos)) return invalid;
  }
  boost::string_view const body = spec.substr(0, pos);
  char conversion = fallback;
  if (pos < spec.size()) {
    char const c = spec[pos];
    if (c == '\0' || std::strchr(conversions, c) == nullptr) return invalid;
    conversion = c;
    ++pos;
  }
  if (pos != spec.size()) return invalid;
  bool const integer = std::strchr("diouxX", conversion) != nullptr;
  if (alternate && std::strchr("oxX", conversion) == nullptr) return invalid;
  if (zero && !integer) return invalid;
  return PrintfSpec{true, body, conversion};
}

PrintfSpec ParseTextSpec(boost::string_view spec) { return ParseSpec(spec, "s", 's'); }

PrintfSpec ParseNumberSpec(boost::string_view spec) { return ParseSpec(spec, "diouxX", 'u'); }

// The printf-style path: builds '%' + body + conversion, measures, formats
// into an exactly sized buffer and writes the result. Returns false, having
// written nothing, if snprintf fails at any step.
template <typename Value>
bool PrintfTo(std::ostream& os, PrintfSpec const& spec, Value value) {
  char directive[kDirectiveSize] = {};
  int const directiveLength =
      std::snprintf(directive, sizeof directive, "%%%.*s%c", static_cast<int>(spec.body.size()),
                    spec.body.empty() ? "" : spec.body.data(), spec.conversion);
  if (directiveLength < 0 || static_cast<std::size_t>(directiveLength) >= sizeof directive) {
    return false;
  }
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  int const length = std::snprintf(nullptr, 0, directive, value);
  if (length < 0) return false;
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  int const written = std::snprintf(buffer.data(), buffer.size(), directive, value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  if (written != length) return false;
  os.write(buffer.data(), static_cast<std::streamsize>(length));
  return true;
}

}  // namespace

void formatter<char const*, false>::call(std::ostream& os, boost::string_view spec,
                                         void const* value) {
  char const* const text = static_cast<char const*>(value);
  if (text == nullptr) return;
  if (!spec.empty() && spec != "s") {
    PrintfSpec const parsed = ParseTextSpec(spec);
    if (parsed.valid && PrintfTo(os, parsed, text)) return;
  }
  os << text;
}

void formatter<std::string, false>::call(std::ostream& os, boost::string_view spec,
                                         void const* value) {
  std::string const& text = *static_cast<std::string const*>(value);
  if (!spec.empty() && spec != "s" && ParseTextSpec(spec).valid) {
    formatter<char const*, false>::call(os, spec, text.c_str());
    return;
  }
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void formatter<unsigned int, true>::call(std::ostream& os, boost::string_view spec,
                                         void const* value) {
  unsigned int const number = *static_cast<unsigned int const*>(value);
  PrintfSpec parsed = ParseNumberSpec(spec);
  if (parsed.valid && PrintfTo(os, parsed, number)) return;
  parsed = PrintfSpec{true, boost::string_view(), 'u'};
  if (PrintfTo(os, parsed, number)) return;
  os << std::dec << number;  // not reached with a conforming snprintf
}

void FormatTo(std::ostream& os, boost::string_view fmt, format_arg const* args, std::size_t count,
              std::error_code& ec) {
  std::size_t counter = 0;
  while (!fmt.empty()) {
    char const c = fmt.front();
    if (c != '{' && c != '}') {
      std::size_t const brace = fmt.find_first_of("{}");
      std::size_t const length = brace == boost::string_view::npos ? fmt.size() : brace;
      os.write(fmt.data(), static_cast<std::streamsize>(length));
      fmt.remove_prefix(length);
      continue;
    }
    // A doubled brace is looked for inside the view only, so the formatter
    // never reads past the end of the template.
    if (fmt.size() > 1 && fmt[1] == c) {
      os.put(c);
      fmt.remove_prefix(2);
      continue;
    }
    if (c == '}') {
      // A lone "}": written as it stands.
      os.put(c);
      fmt.remove_prefix(1);
      continue;
    }
    std::size_t const close = fmt.find('}');
    boost::string_view const content =
        close == boost::string_view::npos ? fmt.substr(1) : fmt.substr(1, close - 1);
    std::size_t const colon = content.find(':');
    boost::string_view const indexText =
        colon == boost::string_view::npos ? content : content.substr(0, colon);
    boost::string_view const spec =
        colon == boost::string_view::npos
            ? boost::string_view()
            : format_substr(content, colon + 1, boost::string_view::npos);
    std::uint64_t const index = format_atoi(indexText);
    std::uint64_t const position = index == 0 ? counter : index - 1;
    if (args == nullptr || position >= count) {
      ec.assign(3, GetFormatCategory());
      return;
    }
    format_arg const& arg = args[position];
    if (arg.format != nullptr) arg.format(os, spec, arg.value);
    ++counter;
    fmt.remove_prefix(close == boost::string_view::npos ? fmt.size() : close + 1);
  }
}

std::string Format(boost::string_view fmt, format_arg const* args, std::size_t count,
                   std::error_code& ec) {
  std::ostringstream os;
  FormatTo(os, fmt, args, count, ec);
  return os.str();
}

}  // namespace Detail
}  // namespace Zeto
