// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the message formatter, given any template and arguments.
//
// Input: the template, then one argument per line (at most four), each
// line's first character saying its type: 's' a std::string, 'c' a
// NUL-terminated text, 'u' an unsigned int (the rest of the line in decimal,
// modulo 2^32); the rest of the line is the argument.
//
// For every input:
//  - a template without braces comes out unchanged, without error, whatever
//    the arguments;
//  - the template is read as a plain reference reads it: literal text,
//    doubled braces and placeholders with their argument positions and
//    specs give the same output and the same error (every argument rendered
//    by a recorder that writes its position and the spec it was handed);
//  - with the real formatters, every placeholder's output is the
//    argument's own text, or that text cut and padded as a printf-style
//    width and precision do, or the number in one integer conversion, so
//    that no argument text ever reaches a printf conversion other than the
//    one its spec gave;
//  - the whole output is the literal text with those placeholder outputs in
//    their places.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <boost/utility/string_view.hpp>

#include "fuzz_check.h"
#include "messages/format.h"
#include "messages/format_category.h"

namespace {

using Zeto::Detail::format_arg;

// An argument of the input.
struct Argument {
  char type;  // 's', 'c' or 'u'
  std::string text;
  unsigned int number = 0;
};

// The template and the arguments of an input.
struct Input {
  std::string fmt;
  std::vector<Argument> args;
};

Input Split(const std::string& data) {
  Input input;
  std::size_t end = data.find('\n');
  input.fmt = data.substr(0, end);
  while (end != std::string::npos && input.args.size() < 4) {
    const std::size_t start = end + 1;
    end = data.find('\n', start);
    const std::string line = data.substr(start, end == std::string::npos ? end : end - start);
    Argument arg;
    arg.type = line.empty() ? 's' : line[0];
    if (arg.type != 'c' && arg.type != 'u') arg.type = 's';
    arg.text = line.empty() ? std::string() : line.substr(1);
    if (arg.type == 'u') {
      for (char c : arg.text) {
        if (c < '0' || c > '9') break;
        arg.number = arg.number * 10u + static_cast<unsigned int>(c - '0');
      }
    }
    input.args.push_back(arg);
  }
  return input;
}

// A placeholder as the reference reads it, or a run of literal text.
struct Piece {
  bool placeholder;
  std::string literal;  // literal pieces
  std::size_t position = 0;
  std::string spec;
};

// The plain reading of a template: literal text up to a brace, "{{" and "}}"
// for one brace, a lone "}" as it stands, and "{" index [":" spec] "}" (or
// to the end of the template when no "}" follows) for a placeholder. The
// index is the strtoull (base 10) of at most its first 20 characters; 0 takes
// the next argument in sequence, any other number n the argument n - 1.
// Stops before the first placeholder that refers past the last argument and
// sets `broken`.
std::vector<Piece> Read(const std::string& fmt, std::size_t count, bool& broken) {
  std::vector<Piece> pieces;
  broken = false;
  std::size_t counter = 0;
  std::size_t i = 0;
  const auto literal = [&pieces](const std::string& text) {
    if (pieces.empty() || pieces.back().placeholder) pieces.push_back(Piece{false, "", 0, ""});
    pieces.back().literal += text;
  };
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c != '{' && c != '}') {
      literal(std::string(1, c));
      ++i;
    } else if (i + 1 < fmt.size() && fmt[i + 1] == c) {
      literal(std::string(1, c));
      i += 2;
    } else if (c == '}') {
      literal("}");
      ++i;
    } else {
      const std::size_t close = fmt.find('}', i);
      const std::string content =
          fmt.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      const std::size_t colon = content.find(':');
      const std::string index = content.substr(0, colon);
      const std::string spec = colon == std::string::npos ? "" : content.substr(colon + 1);
      const std::string digits = index.substr(0, 20);
      const unsigned long long number = std::strtoull(digits.c_str(), nullptr, 10);
      const unsigned long long position = number == 0 ? counter : number - 1;
      if (position >= count) {
        broken = true;
        return pieces;
      }
      pieces.push_back(Piece{true, "", static_cast<std::size_t>(position), spec});
      ++counter;
      i = close == std::string::npos ? fmt.size() : close + 1;
    }
  }
  return pieces;
}

// The recorder: writes the argument's position and the spec it was handed.
void Record(std::ostream& os, boost::string_view spec, void const* value) {
  os << "\x01" << *static_cast<std::size_t const*>(value) << ":";
  os.write(spec.data(), static_cast<std::streamsize>(spec.size()));
  os << "\x02";
}

std::string Recorded(std::size_t position, const std::string& spec) {
  return "\x01" + std::to_string(position) + ":" + spec + "\x02";
}

std::string Render(const std::string& fmt, const format_arg* args, std::size_t count,
                   std::error_code& ec) {
  return Zeto::Detail::Format(boost::string_view(fmt.data(), fmt.size()), args, count, ec);
}

// The output of a text argument: all of it (std::string: every byte), its
// text up to the first NUL, or a prefix of that text padded with blanks on
// one side. Widths may be large: the test is linear in the output's length.
bool IsTextOutput(const std::string& out, const Argument& arg) {
  const std::string text = arg.text.substr(0, arg.text.find('\0'));
  if (out == text || (arg.type == 's' && out == arg.text)) return true;
  const std::size_t most = std::min(text.size(), out.size());
  // Left-justified: text[0, n) then blanks.
  std::size_t matched = 0;
  while (matched < most && out[matched] == text[matched]) ++matched;
  const std::size_t lastWritten = out.find_last_not_of(' ');
  const std::size_t needed = lastWritten == std::string::npos ? 0 : lastWritten + 1;
  if (needed <= matched) return true;
  // Right-justified: blanks then text[0, n), with n at least what follows the
  // leading blanks.
  const std::size_t firstWritten = out.find_first_not_of(' ');
  const std::size_t blanks = firstWritten == std::string::npos ? out.size() : firstWritten;
  for (std::size_t n = out.size() - blanks; n <= most; ++n) {
    if (out.compare(out.size() - n, n, text, 0, n) == 0) return true;
  }
  return false;
}

// The output of a number: blanks, then an optional sign or blank, then the
// number in base 8, 10 or 16 (optionally with its "0" or "0x" prefix, and
// leading zeros), then blanks; as an int for the signed conversions.
bool IsNumberOutput(const std::string& out, unsigned int number) {
  // A precision of 0 writes nothing for the number 0.
  std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return number == 0;
  const std::size_t last = out.find_last_not_of(' ');
  std::string core = out.substr(first, last - first + 1);
  bool negative = false;
  if (core[0] == '+' || core[0] == '-' || core[0] == ' ') {
    negative = core[0] == '-';
    core.erase(0, 1);
  }
  if (core.empty()) return number == 0;
  for (int base : {8, 10, 16}) {
    std::string digits = core;
    if (base == 16 && digits.size() > 2 && digits[0] == '0' &&
        (digits[1] == 'x' || digits[1] == 'X')) {
      digits.erase(0, 2);
    }
    const char* allowed = base == 8 ? "01234567" : base == 10 ? "0123456789" : nullptr;
    bool ok = !digits.empty();
    for (char c : digits) {
      const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (allowed ? std::strchr(allowed, c) == nullptr : !hex) ok = false;
    }
    if (!ok) continue;
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
    if (errno == ERANGE) continue;
    if (!negative && value == number) return true;
    // %d and %i read the number as an int.
    const int asInt = static_cast<int>(number);
    if (asInt < 0 && negative && base == 10 &&
        value == static_cast<unsigned long long>(-static_cast<long long>(asInt))) {
      return true;
    }
    if (asInt >= 0 && negative && value == 0 && number == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Input input = Split(std::string(reinterpret_cast<const char*>(data), size));
  const std::string& fmt = input.fmt;
  const std::size_t count = input.args.size();

  // The real arguments, and recorders in their places.
  std::vector<const char*> texts(count);
  std::vector<format_arg> real(count);
  std::vector<std::size_t> positions(count);
  std::vector<format_arg> recorders(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Argument& arg = input.args[i];
    texts[i] = arg.text.c_str();
    if (arg.type == 's') real[i] = Zeto::Detail::format_arg_maker<std::string>::make(arg.text);
    if (arg.type == 'c') real[i] = Zeto::Detail::format_arg_maker<char const*>::make(texts[i]);
    if (arg.type == 'u') real[i] = Zeto::Detail::format_arg_maker<unsigned int>::make(arg.number);
    positions[i] = i;
    recorders[i] = format_arg{&positions[i], &Record};
  }
  const format_arg* realArgs = count == 0 ? nullptr : real.data();
  const format_arg* recorderArgs = count == 0 ? nullptr : recorders.data();

  std::error_code ec;
  const std::string out = Render(fmt, realArgs, count, ec);
  if (fmt.find_first_of("{}") == std::string::npos) {
    FUZZ_CHECK(out == fmt && !ec, "a template without braces changed: '" + out + "'");
  }

  bool broken = false;
  const std::vector<Piece> pieces = Read(fmt, count, broken);
  std::string expected;
  for (const Piece& piece : pieces) {
    expected += piece.placeholder ? Recorded(piece.position, piece.spec) : piece.literal;
  }
  std::error_code recordedEc;
  const std::string recorded = Render(fmt, recorderArgs, count, recordedEc);
  FUZZ_CHECK(recorded == expected, "the template is read otherwise than plainly: '" + recorded +
                                       "', expected '" + expected + "'");
  const bool set = static_cast<bool>(recordedEc);
  FUZZ_CHECK(set == broken && (!set || (recordedEc.value() == 3 &&
                                        &recordedEc.category() == &Zeto::GetFormatCategory())),
             "the error code is " + recordedEc.message());
  FUZZ_CHECK(static_cast<bool>(ec) == broken, "the real arguments give another error");

  std::string assembled;
  for (const Piece& piece : pieces) {
    if (!piece.placeholder) {
      assembled += piece.literal;
      continue;
    }
    const Argument& arg = input.args[piece.position];
    std::ostringstream one;
    const format_arg& formatter = real[piece.position];
    formatter.format(one, boost::string_view(piece.spec.data(), piece.spec.size()),
                     formatter.value);
    const std::string rendered = one.str();
    if (arg.type == 'u') {
      FUZZ_CHECK(IsNumberOutput(rendered, arg.number), "spec '" + piece.spec + "' renders " +
                                                           std::to_string(arg.number) + " as '" +
                                                           rendered + "'");
    } else {
      FUZZ_CHECK(IsTextOutput(rendered, arg),
                 "spec '" + piece.spec + "' renders a text as '" + rendered + "'");
    }
    assembled += rendered;
  }
  FUZZ_CHECK(out == assembled, "the output is not its pieces: '" + out + "'");
  return 0;
}
