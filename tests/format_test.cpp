// SPDX-License-Identifier: Apache-2.0
// Tests of the message formatter and its error category.
#include "messages/format.h"

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "messages/format_category.h"

namespace {

using Zeto::Detail::Format;
using Zeto::Detail::format_arg;
using Zeto::Detail::format_atoi;
using Zeto::Detail::format_substr;
using Zeto::Detail::formatter;
using Zeto::Detail::FormatTo;

// A sentinel that FormatTo must leave alone on success.
std::error_code Untouched() { return std::error_code(42, std::generic_category()); }

// The category is compared by address because error categories have identity, not content: value 3
// of the generic category is a different error and must not pass.
bool IsFormatError3(std::error_code const& ec) {
  return ec.value() == 3 && &ec.category() == &Zeto::GetFormatCategory();
}

// A format_arg pairs a pointer with the function that knows the type behind it. Here the pointer
// is the text itself, so a null text gives a null pointer, which NullTextPointerWritesNothing
// relies on.
format_arg TextArg(char const* text) {
  return format_arg{text, &formatter<char const*, false>::call};
}

// Unlike TextArg this stores the address of the std::string object, not of its characters, so the
// string must outlive every use of the argument; a temporary would be gone after the statement
// that makes the format_arg.
format_arg StringArg(std::string const& text) {
  return format_arg{&text, &formatter<std::string, false>::call};
}

// The const reference would also bind a temporary, yet only its address is kept, so callers pass a
// named variable.
format_arg NumberArg(unsigned int const& number) {
  return format_arg{&number, &formatter<unsigned int, true>::call};
}

// --- placeholder rules, text arguments (Format with a format_arg array) -------

struct TextCase {
  char const* name;
  std::string fmt;
  std::vector<char const*> args;
  std::string expected;
  bool error;  // error value 3 expected
};

class FormatTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormatTextTest, RendersAndReports) {
  TextCase const& c = GetParam();
  std::vector<format_arg> args;
  for (char const* a : c.args) args.push_back(TextArg(a));
  // Starting from a code that no case expects tells "not written" apart from "cleared": an ec
  // reset to zero on success would fail the comparison below.
  std::error_code ec = Untouched();
  std::string const out = Format(c.fmt, args.empty() ? nullptr : args.data(), args.size(), ec);
  EXPECT_EQ(out, c.expected);
  if (c.error) {
    EXPECT_TRUE(IsFormatError3(ec)) << ec.category().name() << " " << ec.value();
  } else {
    EXPECT_EQ(ec, Untouched());
  }
}

// A running counter goes up by one for each placeholder, numbered or not, and a placeholder
// without a usable number takes the argument at the counter. So {2}{} with a, b writes b, moves
// the counter to 1 and takes the argument at zero-based position 1, b again; {}{1}{} with a, b, c
// gives a, a and then c. Zero and names count as no number, while -1 is out of range and not
// "next". A brace left open runs to the end of the template: abc{2 is read as abc{2}. A lone
// closing brace is plain text.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, FormatTextTest,
    ::testing::Values(
        TextCase{"Empty", "", {}, "", false}, TextCase{"EmptyWithArgs", "", {"A"}, "", false},
        TextCase{"PlainText", "no placeholders: % \\ $ :", {}, "no placeholders: % \\ $ :", false},
        TextCase{"DoubledBraces", "a{{b}}c", {}, "a{b}c", false},
        TextCase{"OnlyDoubledBraces", "{{}}", {}, "{}", false},
        TextCase{"DoubledOpenAtEnd", "x{{", {}, "x{", false},
        TextCase{"CatalogueText",
                 "Element: {1} is not an array",
                 {"Root object"},
                 "Element: Root object is not an array",
                 false},
        TextCase{"EmptyBraces", "{}", {"A"}, "A", false},
        TextCase{"ZeroIndex", "{0}", {"A"}, "A", false},
        TextCase{"IndexPastEnd", "{2}", {"A"}, "", true},
        TextCase{"IndexPastEndStopsOutput", "x {1} y {2} z", {"A"}, "x A y ", true},
        TextCase{"NoArguments", "abc {} def", {}, "abc ", true},
        TextCase{"SecondThenNext", "{2}{}", {"a", "b"}, "bb", false},
        TextCase{"CounterCountsNumbered", "{}{1}{}", {"a", "b", "c"}, "aac", false},
        TextCase{"NumberedThenNext", "{1}{}", {"a", "b"}, "ab", false},
        TextCase{"Sequential", "{}-{}-{}", {"a", "b", "c"}, "a-b-c", false},
        TextCase{"SequentialPastEnd", "{}-{}-{}", {"a", "b"}, "a-b-", true},
        TextCase{"Repeated", "{1}{1}{1}", {"a"}, "aaa", false},
        TextCase{"NameReadsAsZero", "{who}", {"A"}, "A", false},
        TextCase{"NamesTakeNextInSequence", "{x} and {y}", {"A", "B"}, "A and B", false},
        TextCase{"DigitsThenName", "{2abc}", {"A", "B"}, "B", false},
        TextCase{"LeadingBlankInIndex", "{ 2}", {"A", "B"}, "B", false},
        TextCase{"PlusSignInIndex", "{+2}", {"A", "B"}, "B", false},
        TextCase{"NegativeIndex", "{-1}", {"A"}, "", true},
        TextCase{"HugeIndex", "{99999999999999999999999}", {"A"}, "", true},
        TextCase{"UnclosedPlaceholder", "abc{", {"A"}, "abcA", false},
        TextCase{"UnclosedPlaceholderWithIndex", "abc{2", {"A", "B"}, "abcB", false},
        TextCase{"UnclosedPastEnd", "abc{2", {"A"}, "abc", true},
        TextCase{"EmptySpecAfterColon", "{1:}", {"ab"}, "ab", false},
        TextCase{"ColonOutsidePlaceholder", "a:b {1}:", {"X"}, "a:b X:", false},
        TextCase{"ArgumentNotRescanned", "[{1}]", {"{1}{{}}"}, "[{1}{{}}]", false},
        TextCase{"LoneClosingBrace", "a}b", {}, "a}b", false},
        TextCase{"LoneClosingBraceAtEnd", "a}", {}, "a}", false},
        TextCase{"LoneClosingBraceThenPlaceholder", "}{1}", {"A"}, "}A", false},
        TextCase{"OpenBraceInsideContent", "{a{1}b", {"A"}, "Ab", false},
        // Text specs: flags, width, precision, optional s.
        TextCase{"Width", "{1:5}", {"ab"}, "   ab", false},
        TextCase{"LeftAlignedWidth", "{1:-5}", {"ab"}, "ab   ", false},
        TextCase{"SpecS", "{1:s}", {"ab"}, "ab", false},
        TextCase{"Precision", "{1:.1}", {"ab"}, "a", false},
        TextCase{"WidthAndPrecision", "{1:4.1}", {"ab"}, "   a", false},
        TextCase{"WidthWithS", "{1:5s}", {"ab"}, "   ab", false},
        TextCase{"LeftWidthPrecisionS", "{1:-4.1s}", {"ab"}, "a   ", false},
        TextCase{"EmptyPrecision", "{1:.}", {"ab"}, "", false},
        TextCase{"WidthSmallerThanText", "{1:1}", {"abc"}, "abc", false},
        TextCase{"SpecOnUnnamedPlaceholder", "{:3}|{:-3}", {"a", "b"}, "  a|b  ", false},
        TextCase{"EmptyTextArgument", "<{1:3}>", {""}, "<   >", false}),
    [](::testing::TestParamInfo<TextCase> const& info) { return std::string(info.param.name); });

// --- numbers -------------------------------------------------------------------

struct NumberCase {
  char const* name;
  char const* fmt;
  unsigned int value;
  char const* expected;
};

class FormatNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberTest, Renders) {
  NumberCase const& c = GetParam();
  EXPECT_EQ(Zeto::FormatImpl<1>::call(c.fmt, c.value), c.expected);
}

// Width pads with blanks, or with zeros after the 0 flag, while precision pads the digits
// themselves: .5 turns 255 into 00255. The plus sign only shows with a signed conversion, so that
// case uses d.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatNumberTest,
    ::testing::Values(
        NumberCase{"Plain", "{1}", 255u, "255"}, NumberCase{"Zero", "{1}", 0u, "0"},
        NumberCase{"Max", "{1}", 4294967295u, "4294967295"}, NumberCase{"Hex", "{1:x}", 255u, "ff"},
        NumberCase{"UpperHex", "{1:X}", 255u, "FF"},
        NumberCase{"ZeroPadded", "{1:08}", 255u, "00000255"},
        NumberCase{"WidthUpperHex", "{1:5X}", 255u, "   FF"},
        NumberCase{"Octal", "{1:o}", 255u, "377"},
        NumberCase{"AlternateOctal", "{1:#o}", 255u, "0377"},
        NumberCase{"AlternateHex", "{1:#x}", 255u, "0xff"},
        NumberCase{"ExplicitU", "{1:u}", 255u, "255"}, NumberCase{"Signed", "{1:d}", 255u, "255"},
        NumberCase{"SignedI", "{1:i}", 255u, "255"}, NumberCase{"PlusSign", "{1:+d}", 255u, "+255"},
        NumberCase{"LeftAligned", "{1:-5}|", 255u, "255  |"},
        NumberCase{"Precision", "{1:.5}", 255u, "00255"},
        NumberCase{"InText", "Failed to parse item ({1})", 3u, "Failed to parse item (3)"}),
    [](::testing::TestParamInfo<NumberCase> const& info) { return std::string(info.param.name); });

// --- the mend: unusable specs are treated as empty specs ---------------------------

struct BadSpecCase {
  char const* name;
  // A std::string rather than a C text, because the EmbeddedNul case has a NUL in the middle that
  // must reach the formatter.
  std::string spec;
};

class FormatBadSpecTest : public ::testing::TestWithParam<BadSpecCase> {};

// "%n" would write through the argument list, "*" and "1$" would read
// arguments that are not there, length modifiers would read the wrong type:
// none of them may reach snprintf. With the spec treated as empty, a number
// renders as "%u" and a text as it stands.
TEST_P(FormatBadSpecTest, NumberRendersAsWithEmptySpec) {
  unsigned int const value = 255u;
  // Each spec in the list must give the same text. With 5n, for instance, a formatter that dropped
  // only the n would pad to five columns and fail here.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:" + GetParam().spec + "}", value), "255");
}

TEST_P(FormatBadSpecTest, TextRendersAsWithEmptySpec) {
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:" + GetParam().spec + "}", "ab"), "ab");
}

TEST_P(FormatBadSpecTest, StringRendersWholeAsWithEmptySpec) {
  // The embedded NUL shows which path was taken: with an accepted width the text ends at the NUL,
  // as in EmbeddedNulEndsTextWithWidthSpec, while an empty spec writes all three characters.
  std::string const text("a\0b", 3);
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:" + GetParam().spec + "}", text), text);
}

// Several numeric cases sit just past a bound: 14 characters is one more than allowed, 2147483648
// is one more than a 32-bit int holds, and 1048577 is 2^20 + 1. 1529276652 does fit such an int
// and is refused by the width limit alone. A conversion letter has to come last, so x5 fails, and
// \xe9 covers a byte that is negative where char is signed.
INSTANTIATE_TEST_SUITE_P(
    Mend, FormatBadSpecTest,
    ::testing::Values(
        BadSpecCase{"N", "n"}, BadSpecCase{"WidthN", "5n"}, BadSpecCase{"HalfN", "hn"},
        BadSpecCase{"HalfHalfN", "hhn"}, BadSpecCase{"LongLongN", "lln"}, BadSpecCase{"Star", "*"},
        BadSpecCase{"StarD", "*d"}, BadSpecCase{"DotStar", ".*"}, BadSpecCase{"Positional", "1$"},
        BadSpecCase{"PositionalS", "1$s"}, BadSpecCase{"Percent", "%"},
        BadSpecCase{"PercentN", "%n"}, BadSpecCase{"LongU", "lu"}, BadSpecCase{"LongS", "ls"},
        BadSpecCase{"Pointer", "p"}, BadSpecCase{"Char", "c"}, BadSpecCase{"Float", "f"},
        BadSpecCase{"Exponent", "e"}, BadSpecCase{"ConversionNotLast", "x5"},
        BadSpecCase{"TwoConversions", "5ss"}, BadSpecCase{"Letters", "abc"},
        BadSpecCase{"Blank", "5 "}, BadSpecCase{"TwoDots", "1.2.3"},
        BadSpecCase{"EmbeddedNul", std::string("5\0n", 3)}, BadSpecCase{"HighByte", "\xe9"},
        BadSpecCase{"Fourteen", "00000000000005"}, BadSpecCase{"WidthBeyondInt", "2147483648"},
        BadSpecCase{"PrecisionBeyondInt", ".9999999999"}, BadSpecCase{"Colon", "5:3"},
        BadSpecCase{"WidthBeyondLimit", "1048577"}, BadSpecCase{"PrecisionBeyondLimit", ".1048577"},
        BadSpecCase{"HugeWidth", "1529276652"}),
    [](::testing::TestParamInfo<BadSpecCase> const& info) { return std::string(info.param.name); });

TEST(FormatMend, ConversionMustMatchTheArgumentType) {
  unsigned int const value = 255u;
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:s}", value), "255");
  // The whole spec is dropped, width included, so the result has three characters, not five.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:5s}", value), "255");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:x}", "ab"), "ab");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:5d}", "ab"), "ab");
}

// In C the # flag is undefined with d, i, u and s, and 0 is undefined with s. An empty conversion
// counts as u for numbers and s for texts, which is why the bare # and #5 are refused too.
TEST(FormatMend, FlagsThatCLeavesUndefinedAreRefused) {
  unsigned int const value = 255u;
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:#}", value), "255");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:#u}", value), "255");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:#d}", value), "255");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:#5}", "ab"), "ab");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:05}", "ab"), "ab");
  // ... while the defined ones still work.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:#X}", value), "0XFF");
  // Several flags may be combined: + overrides the blank flag, so +255 takes four columns, and -
  // puts the two missing ones of the width of 6 behind it.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:-+ 6d}|", value), "+255  |");
}

// The limit counts all characters between the colon and the closing brace: flags, digits and the
// conversion letter.
TEST(FormatMend, ThirteenCharactersAreTheLimit) {
  unsigned int const value = 255u;
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:0000000000005}", value), "00255");   // 13
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:000000000005x}", value), "000ff");   // 13 with conversion
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:00000000000005}", value), "255");    // 14
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:-----------5s}|", "ab"), "ab   |");  // 13
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:------------5s}|", "ab"), "ab|");    // 14
}

TEST(FormatMend, LargeWidthIsSizedExactly) {
  unsigned int const value = 7u;
  std::string const number = Zeto::FormatImpl<1>::call("{1:100000}", value);
  ASSERT_EQ(number.size(), 100000u);
  EXPECT_EQ(number.find_first_not_of(' '), 99999u);
  EXPECT_EQ(number.back(), '7');
  std::string const text = Zeto::FormatImpl<1>::call("{1:-70000}|", "ab");
  ASSERT_EQ(text.size(), 70001u);
  EXPECT_EQ(text.substr(0, 3), "ab ");
  EXPECT_EQ(text.back(), '|');
}

// A spec of a few characters cannot make one placeholder cost gigabytes:
// widths and precisions up to 2^20 are honoured, larger ones are unusable.
TEST(FormatMend, WidthAndPrecisionAreHonouredUpToTheLimit) {
  unsigned int const value = 7u;
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:1048576}", value).size(), 1048576u);
  // Precision is a minimum digit count for numbers, so the limit has to bound it as well as the
  // width: this result is 1048575 zeros and a 7.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:.1048576}", value).size(), 1048576u);
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:-1048576s}|", "ab").size(), 1048577u);
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:1048577}", value), "7");
  // 2000000000 still fits a 32-bit int, so it is the limit of 2^20 that refuses it, not the
  // conversion of the digits.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:.2000000000}", value), "7");
}

TEST(FormatMend, NullTextPointerWritesNothing) {
  char const* const text = nullptr;
  std::ostringstream os;
  std::error_code ec = Untouched();
  format_arg const args[] = {TextArg(text)};
  // FormatTo is called directly so the stream's state can be inspected: inserting a null char
  // const* is undefined in the standard, and libstdc++ sets badbit for it, which would swallow
  // later output.
  FormatTo(os, "<{1}|{1:5}>", args, 1, ec);
  // Not even the width of 5 produces blanks, and a null text is no error, unlike a missing
  // argument.
  EXPECT_EQ(os.str(), "<|>");
  EXPECT_TRUE(os.good());
  EXPECT_EQ(ec, Untouched());
}

TEST(FormatMend, NullArgumentArrayIsAnError) {
  std::error_code ec = Untouched();
  // The count of 3 claims arguments the null array cannot supply, so the count alone must not
  // decide whether an argument is read. Output stops after the a.
  EXPECT_EQ(Format("a{}b", nullptr, 3, ec), "a");
  EXPECT_TRUE(IsFormatError3(ec));
}

// --- std::string arguments ----------------------------------------------------------

TEST(FormatString, EmbeddedNulWrittenWholeWithEmptySpec) {
  std::string const text("a\0b", 3);
  EXPECT_EQ(Zeto::FormatImpl<1>::call("[{1}]", text), std::string("[a\0b]", 5));
  EXPECT_EQ(Zeto::FormatImpl<1>::call("[{1:s}]", text), std::string("[a\0b]", 5));
}

TEST(FormatString, EmbeddedNulEndsTextWithWidthSpec) {
  std::string const text("a\0b", 3);
  // With a width the text is handled as a C text and ends at the NUL: a is padded to three columns
  // and b is lost.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("[{1:3}]", text), "[  a]");
}

TEST(FormatString, SpecsAsForTexts) {
  std::string const text("ab");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:5}", text), "   ab");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:-5}", text), "ab   ");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{1:.1}", text), "a");
}

// --- FormatTo / Format / FormatImpl ------------------------------------------------

TEST(FormatTo, AppendsToTheStreamAndStopsAtTheError) {
  std::ostringstream os;
  os << "before|";
  std::string const a("A");
  format_arg const args[] = {StringArg(a)};
  std::error_code ec = Untouched();
  FormatTo(os, "{1}-{2}-tail", args, 1, ec);
  EXPECT_EQ(os.str(), "before|A-");
  EXPECT_TRUE(IsFormatError3(ec));
  EXPECT_EQ(ec.message(), "More specifiers than expected.");
}

TEST(FormatTo, MixedArgumentTypes) {
  std::string const s("str");
  unsigned int const n = 42u;
  format_arg const args[] = {StringArg(s), NumberArg(n), TextArg("txt")};
  std::error_code ec = Untouched();
  EXPECT_EQ(Format("{3} {1} {2:x}", args, 3, ec), "txt str 2a");
  EXPECT_EQ(ec, Untouched());
  // The counter has reached 3 after three placeholders, numbered or not.
  EXPECT_EQ(Format("{3} {1} {2:x} {}", args, 3, ec), "txt str 2a ");
  EXPECT_TRUE(IsFormatError3(ec));
}

TEST(FormatTo, TemplateViewWithoutTrailingNul) {
  // Only the first six characters are the template; the brace after them
  // must not be taken as doubling the last one.
  char const text[] = "ab{1}{{";
  // The view covers ab{1}{ and leaves out the last brace of the array. Its own final brace is thus
  // an unclosed placeholder, which takes the next argument, Y. Reading one character too far would
  // find {{ and give abX{.
  boost::string_view const view(text, 6);
  std::error_code ec = Untouched();
  format_arg const args[] = {TextArg("X"), TextArg("Y")};
  EXPECT_EQ(Format(view, args, 2, ec), "abXY");
  EXPECT_EQ(ec, Untouched());
}

TEST(FormatImpl, ArgumentTypes) {
  std::string const s("s");
  char const* const p = "p";
  char* const q = const_cast<char*>("q");
  unsigned int const n = 9u;
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", s), "<s>");
  // The temporary lives until the end of the full expression, longer than the call, so an address
  // taken of it inside stays valid.
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", std::string("temp")), "<temp>");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", p), "<p>");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", q), "<q>");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", "array"), "<array>");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", n), "<9>");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("<{1}>", 10u), "<10>");
}

TEST(FormatImpl, ErrorIsDropped) {
  EXPECT_EQ(Zeto::FormatImpl<1>::call("x {1} y {2} z", "A"), "x A y ");
  EXPECT_EQ(Zeto::FormatImpl<1>::call("{2}", "A"), "");
}

TEST(FormatImpl, SeveralArguments) {
  EXPECT_EQ(Zeto::FormatImpl<2>::call("{2}{}", "a", "b"), "bb");
  EXPECT_EQ(Zeto::FormatImpl<3>::call("{}{1}{}", "a", std::string("b"), "c"), "aac");
  EXPECT_EQ(Zeto::FormatImpl<0>::call("plain {{}}"), "plain {}");
  EXPECT_EQ(Zeto::FormatImpl<0>::call("a{}b"), "a");
}

// --- format_atoi / format_substr ----------------------------------------------------

struct AtoiCase {
  std::string text;
  std::uint64_t expected;
  // Characters consumed, counting leading blanks and the sign: " 7x" gives 2. It is 0 when no
  // number was found.
  std::size_t used;
};

class FormatAtoiTest : public ::testing::TestWithParam<AtoiCase> {};

TEST_P(FormatAtoiTest, Converts) {
  AtoiCase const& c = GetParam();
  std::size_t used = 12345;
  EXPECT_EQ(format_atoi(c.text, &used), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(used, c.used) << '"' << c.text << '"';
  EXPECT_EQ(format_atoi(c.text), c.expected);
}

// A minus sign wraps as in strtoull, so -1 becomes the largest 64-bit value. The first 20 digits
// of the 24-digit text still fit in 64 bits and are kept; twenty nines do not and are clamped to
// the maximum. The literal "4\0" is split from "2" because \02 would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Atoi, FormatAtoiTest,
    ::testing::Values(AtoiCase{"", 0, 0}, AtoiCase{"0", 0, 1}, AtoiCase{"1", 1, 1},
                      AtoiCase{"12", 12, 2}, AtoiCase{" 7x", 7, 2}, AtoiCase{"+5", 5, 2},
                      AtoiCase{"-1", UINT64_MAX, 2}, AtoiCase{"-2", UINT64_MAX - 1, 2},
                      AtoiCase{"abc", 0, 0}, AtoiCase{"12abc", 12, 2}, AtoiCase{"who", 0, 0},
                      // At most the first 20 characters are converted.
                      AtoiCase{"123456789012345678901234", 12345678901234567890ull, 20},
                      AtoiCase{"99999999999999999999", UINT64_MAX, 20},
                      AtoiCase{std::string("4\0"
                                           "2",
                                           3),
                               4, 1}));

TEST(FormatAtoi, ReadsOnlyTheView) {
  // The array goes on with digits after the view, so reading past its length would give 12345
  // rather than 12.
  char const text[] = "12345";
  EXPECT_EQ(format_atoi(boost::string_view(text, 2)), 12u);
  EXPECT_EQ(format_atoi(boost::string_view(text, 0)), 0u);
}

struct SubstrCase {
  char const* text;
  std::size_t start;
  // A position one past the last character wanted, not a length: 2 and 4 cut cd from abcdef.
  std::size_t end;
  char const* expected;
};

class FormatSubstrTest : public ::testing::TestWithParam<SubstrCase> {};

TEST_P(FormatSubstrTest, Cuts) {
  SubstrCase const& c = GetParam();
  EXPECT_EQ(format_substr(c.text, c.start, c.end), c.expected);
}

// Bounds out of range are tolerated: an end past the text is cut to its length, and a start past
// it gives an empty text where std::string::substr would throw. An end before the start means the
// rest of the text, so 4 and 1 give ef, but equal bounds give nothing.
INSTANTIATE_TEST_SUITE_P(
    Substr, FormatSubstrTest,
    ::testing::Values(SubstrCase{"abcdef", 0, 3, "abc"}, SubstrCase{"abcdef", 2, 4, "cd"},
                      SubstrCase{"abcdef", 2, 2, ""}, SubstrCase{"abcdef", 4, 100, "ef"},
                      SubstrCase{"abcdef", 1, SIZE_MAX, "bcdef"}, SubstrCase{"abcdef", 6, 8, ""},
                      SubstrCase{"abcdef", 7, 8, ""}, SubstrCase{"abcdef", 4, 1, "ef"},
                      SubstrCase{"", 0, 5, ""}));

// --- FormatCategory -------------------------------------------------------------------

TEST(FormatCategory, Name) { EXPECT_STREQ(Zeto::GetFormatCategory().name(), "zETO Format Error"); }

TEST(FormatCategory, Messages) {
  Zeto::FormatCategory const& category = Zeto::GetFormatCategory();
  EXPECT_EQ(category.message(1), "Named argument not found.");
  EXPECT_EQ(category.message(2), "Empty Named specifier found.");
  EXPECT_EQ(category.message(3), "More specifiers than expected.");
  EXPECT_EQ(category.message(0), "format error");
  EXPECT_EQ(category.message(4), "format error");
  EXPECT_EQ(category.message(-1), "format error");
  EXPECT_EQ(category.message(INT_MAX), "format error");
}

TEST(FormatCategory, OneInstance) {
  Zeto::FormatCategory const& first = Zeto::GetFormatCategory();
  Zeto::FormatCategory const& second = Zeto::GetFormatCategory();
  // Error codes compare their categories by address, so a second instance would make equal errors
  // compare unequal.
  EXPECT_EQ(&first, &second);
  std::error_category const& base = first;
  EXPECT_FALSE(base == std::system_category());
  EXPECT_FALSE(base == std::generic_category());
  EXPECT_NE(dynamic_cast<Zeto::FormatCategory const*>(&base), nullptr);
}

TEST(FormatCategory, ErrorCodeOfTheCategory) {
  std::error_code const ec(3, Zeto::GetFormatCategory());
  EXPECT_EQ(ec.message(), "More specifiers than expected.");
  EXPECT_STREQ(ec.category().name(), "zETO Format Error");
  EXPECT_EQ(&ec.default_error_condition().category(), &Zeto::GetFormatCategory());
  EXPECT_TRUE(Zeto::GetFormatCategory().equivalent(3, ec.default_error_condition()));
}

}  // namespace
