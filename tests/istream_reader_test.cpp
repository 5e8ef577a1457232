// SPDX-License-Identifier: Apache-2.0
#include "json/istream_reader.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>

namespace {

using Zeto::Authz::Detail::IStreamReader;

// Compares IStreamReader with rapidjson::IStreamWrapper as the source of a rapidjson parse. Parse
// reads a text from a new string stream through the given source type and records the result in an
// Outcome; ExpectSameAsWrapper does this once per source and compares the two field by field. The
// wrapper thus supplies the expected values, and only the last test states them literally.
struct Outcome {
  bool parseError;
  std::size_t offset;
  std::ios_base::iostate state;
  std::string rest;  // what is left in the stream after the parse
};

template <unsigned Flags, typename Source>
Outcome Parse(const std::string& text, bool startBad) {
  std::istringstream stream(text);
  // Set before the source is constructed, so that the source meets a stream that has already
  // failed.
  if (startBad) stream.setstate(std::ios_base::failbit);
  Source source(stream);
  rapidjson::Document document;
  document.ParseStream<Flags>(source);
  // The stream state has to be recorded here, because the clear() that follows resets it.
  Outcome outcome{document.HasParseError(), document.GetErrorOffset(), stream.rdstate(), ""};
  stream.clear();
  std::ostringstream rest;
  // With nothing left to copy, this insertion sets failbit on rest, and str() still gives the
  // empty string.
  rest << stream.rdbuf();
  outcome.rest = rest.str();
  return outcome;
}

template <unsigned Flags>
void ExpectSameAsWrapper(const std::string& text, bool startBad) {
  SCOPED_TRACE("flags " + std::to_string(Flags) + (startBad ? " (bad stream)" : ""));
  const Outcome ours = Parse<Flags, IStreamReader>(text, startBad);
  const Outcome theirs = Parse<Flags, rapidjson::IStreamWrapper>(text, startBad);
  EXPECT_EQ(theirs.parseError, ours.parseError);
  EXPECT_EQ(theirs.offset, ours.offset);
  EXPECT_EQ(theirs.state, ours.state);
  EXPECT_EQ(theirs.rest, ours.rest);
}

TEST(IStreamReaderTest, LeavesTheStreamAsTheStandardWrapperDoes) {
  const char* const inputs[] = {
      "",        "   ",      "[]",    "[] ", "[1,2] [3]", "{\"a\":1}x",      "[1,",
      "{\"a\":", "\"text\"", "12",    "12 ", "tru",       "[\"a\\u0000b\"]", "  {}  \n",
      "nul",     "[[[[",     "{} {}", "-",
  };
  for (const char* text : inputs) {
    SCOPED_TRACE(std::string("input: '") + text + "'");
    for (const bool startBad : {false, true}) {
      ExpectSameAsWrapper<rapidjson::kParseDefaultFlags>(text, startBad);
      ExpectSameAsWrapper<rapidjson::kParseStopWhenDoneFlag>(text, startBad);
      ExpectSameAsWrapper<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(
          text, startBad);
      ExpectSameAsWrapper<rapidjson::kParseIterativeFlag>(text, startBad);
    }
  }
}

TEST(IStreamReaderTest, StopWhenDoneLeavesTheRestUnread) {
  const Outcome outcome =
      Parse<rapidjson::kParseStopWhenDoneFlag, IStreamReader>("[1] trailing", false);
  EXPECT_FALSE(outcome.parseError);
  // The array ends after three characters, so even the space behind "]" must still be in the
  // stream.
  EXPECT_EQ(" trailing", outcome.rest);
  EXPECT_EQ(std::ios_base::goodbit, outcome.state);
}

}  // namespace
