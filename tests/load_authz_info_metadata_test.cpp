// SPDX-License-Identifier: Apache-2.0
#include "authz/metadata/load_authz_info_metadata.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/error.h>
#include <rapidjson/istreamwrapper.h>

#include "authz/metadata/parse_stream.h"
#include "framework/parsed_metadata.h"
#include "metadata_fixture.h"

namespace {

using MetadataTest::Dump;
using MetadataTest::Lines;
using MetadataTest::Load;
using MetadataTest::Loaded;
using MetadataTest::NewInfo;
using Zeto::Authz::Metadata::LoadAuthzInfoMetadata;

// These are bare log texts. Comparisons with loaded.lines put the level in front, as in "3:",
// while At(3) returns the texts of that level without it.
const std::string kParseError = "AuthzMetadata: Error parsing json metadata";
const std::string kNoPrivilege = "AuthzMetadata: privilege section not found.";
const std::string kNoAuthentication = "AuthzMetadata: authentication section not found.";

// A document with one package and one operation scheme.
const char kSmallDocument[] =
    R"({"privilege": {"component": {"a.I": {"m": ["P"]}}},)"
    R"( "authentication": {"component": {"schemes": {"s": {"authenticationScheme": "basic"}},)"
    R"( "operations": {"a.I.m": ["s"]}}}})";

// Two kinds of outcome are kept apart: text that does not parse, or whose root is not an object,
// fails with one message, while an object without the two sections succeeds and merely logs both
// absences. A caller therefore cannot learn from the result or the messages that a section was
// missing.
TEST(LoadAuthzInfoMetadataTest, RootChecks) {
  const struct {
    const char* text;
    bool ok;
    Lines lines;
    // A message is written as its id, followed by its arguments in parentheses if it has some.
    std::vector<std::string> messages;
  } cases[] = {
      {"", false, {"3:" + kParseError}, {"zeto.authz.json.parse"}},
      {" \n\t ", false, {"3:" + kParseError}, {"zeto.authz.json.parse"}},
      {"{\"privilege\": {", false, {"3:" + kParseError}, {"zeto.authz.json.parse"}},
      {"{\"a\":1,}", false, {"3:" + kParseError}, {"zeto.authz.json.parse"}},  // strict JSON
      {"// c\n{}", false, {"3:" + kParseError}, {"zeto.authz.json.parse"}},
      {"[]",
       false,
       {"3:AuthzMetadata: Root is not an object"},
       {"zeto.authz.json.not.object(Root object)"}},
      {"\"text\"",
       false,
       {"3:AuthzMetadata: Root is not an object"},
       {"zeto.authz.json.not.object(Root object)"}},
      {"{}", true, {"3:" + kNoPrivilege, "3:" + kNoAuthentication}, {}},
      {"{\"other\": [1, {\"x\": null}]}",
       true,
       {"3:" + kNoPrivilege, "3:" + kNoAuthentication},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text: ") + c.text);
    // A new info for each row keeps the check for empty packages below independent of the rows
    // before.
    const auto info = NewInfo();
    const Loaded loaded = Load(c.text, info);
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.lines, loaded.lines);
    EXPECT_EQ(c.messages, loaded.Messages());
    EXPECT_TRUE(info->packages.empty());
  }
}

// The loader must add to the caller's list and not clear it, so that a caller can collect messages
// over several steps in one list. The earlier entry has to stay in front.
TEST(LoadAuthzInfoMetadataTest, MessagesAreAppendedAfterWhatTheListHeld) {
  auto logger = std::make_shared<TestSupport::RecordingLogger>();
  std::list<Zeto::BaseMessage> messages{Zeto::BaseMessage("earlier", "text", {})};
  std::istringstream stream("[]");
  EXPECT_FALSE(LoadAuthzInfoMetadata::Load(stream, NewInfo(), logger, messages));
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ("earlier", messages.front().id);
  EXPECT_EQ("zeto.authz.json.not.object", messages.back().id);
  // The argument "Root object" is already filled into the default text, so it can be shown without
  // a lookup by id.
  EXPECT_EQ("Element: Root object is not an object", messages.back().defaultMessage);
}

// The operation lists the scheme by its name s, and the result holds basic, the identifier defined
// for s. The package a comes from the interface key a.I, and its default is null because the text
// defines none.
TEST(LoadAuthzInfoMetadataTest, LoadsBothSections) {
  const auto info = NewInfo();
  const Loaded loaded = Load(kSmallDocument, info);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ((std::vector<std::string>{"'a' default=null", "'a' a.I.m=[P]"}), Dump(*info));
  EXPECT_EQ(std::vector<std::string>{"a.I.m=[basic]"}, Dump(info->authnSchemas.operationSchemes));
  EXPECT_TRUE(loaded.messages.empty());
  // Checks level 3 alone; lines logged at other levels do not fail the test.
  EXPECT_EQ(std::vector<std::string>{}, loaded.At(3));
}

TEST(LoadAuthzInfoMetadataTest, PrivilegeSectionIsReadFirstAndItsFailureStopsTheLoad) {
  // "authentication" comes first in the text and is broken too: only the
  // privilege section's failure shows, and nothing of the other is read.
  const auto info = NewInfo();
  const Loaded loaded =
      Load(R"({"authentication": {"component": {"schemes": {"s": {"authenticationScheme": "b"}},)"
           R"( "operations": {"x.I.m": ["s"]}}}, "privilege": {}})",
           info);
  EXPECT_FALSE(loaded.ok);
  // A single message shows that the load ended at the first failure, since the order in the text
  // would have put the other section first.
  EXPECT_EQ(std::vector<std::string>{"zeto.authz.json.no.item(component/product)"},
            loaded.Messages());
  EXPECT_EQ((Lines{"3:AuthzMetadata: 'component/product' not found"}), loaded.lines);
  EXPECT_TRUE(info->authnSchemas.operationSchemes.empty());
}

// A missing section is no failure: the load returns true, logs one line and still fills in what
// the other section holds. Both directions are tried, one after the other, on the same info.
TEST(LoadAuthzInfoMetadataTest, MissingSectionsAreLoggedAndTheOtherIsStillRead) {
  const auto info = NewInfo();
  Loaded loaded = Load(R"({"privilege": {"component": {"a.I": {"m": ["P"]}}}})", info);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(std::vector<std::string>{kNoAuthentication}, loaded.At(3));
  EXPECT_EQ(1u, info->packages.size());

  loaded = Load(R"({"authentication": {"component": {)"
                R"("schemes": {"s": {"authenticationScheme": "b"}}, "services": {"a.I": ["s"]}}}})",
                info);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(std::vector<std::string>{kNoPrivilege}, loaded.At(3));
  EXPECT_EQ(std::vector<std::string>{"a.I=[b]"}, Dump(info->authnSchemas.serviceSchemes));
}

// The repeated sections hold the number 7, which is no object, so success shows that they were not
// examined. The second text turns this round: its empty first section fails the load, and the good
// one behind it does not rescue it.
TEST(LoadAuthzInfoMetadataTest, OnlyTheFirstOfRepeatedSectionsCounts) {
  const char* const first_good =
      R"({"privilege": {"component": {"a.I": {"m": ["P"]}}}, "privilege": 7,)"
      R"( "authentication": {"component": {}}, "authentication": 7})";
  const auto info = NewInfo();
  Loaded loaded = Load(first_good, info);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(1u, info->packages.size());

  loaded = Load(R"({"privilege": {}, "privilege": {"component": {"a.I": {"m": ["P"]}}}})", info);
  EXPECT_FALSE(loaded.ok);
  // This one package was left by the first load.
  EXPECT_EQ(1u, info->packages.size());
}

// Text after the root value is neither read nor judged, so a caller can keep other data in the
// same stream and go on reading from there.
TEST(LoadAuthzInfoMetadataTest, StreamLoadStopsAfterTheRootValue) {
  const auto info = NewInfo();
  auto logger = std::make_shared<TestSupport::RecordingLogger>();
  std::list<Zeto::BaseMessage> messages;
  std::istringstream stream(std::string(kSmallDocument) + " trailing {text");
  EXPECT_TRUE(LoadAuthzInfoMetadata::Load(stream, info, logger, messages));
  EXPECT_TRUE(messages.empty());
  // Even the end-of-file bit must be unset, or the read that follows would yield nothing.
  EXPECT_TRUE(stream.good());
  std::string rest;
  // The text has no NUL character, so with NUL as the delimiter the read runs to the end, across
  // line breaks too. The leading blank in the expected rest shows that white space after the root
  // was not skipped.
  std::getline(stream, rest, '\0');
  EXPECT_EQ(" trailing {text", rest);
}

// Unlike Load(), ParseStream() takes the whole stream as one document: white space after the root
// is accepted, while other text there is an error. Parse errors are left in the returned document
// for the caller to look at.
TEST(LoadAuthzInfoMetadataTest, ParseStreamReadsToTheEnd) {
  std::list<Zeto::BaseMessage> messages;
  {
    std::istringstream stream(std::string(kSmallDocument) + " \n ");
    const auto parsed = Zeto::Authz::Metadata::ParseStream(stream, messages);
    // Both pointers are tested before use; the returned holder exists even when the parse fails,
    // as the failure cases below rely on.
    ASSERT_TRUE(parsed && parsed->document);
    EXPECT_FALSE(parsed->document->HasParseError());
    EXPECT_TRUE(parsed->document->IsObject());
    EXPECT_TRUE(parsed->source.empty());
    EXPECT_TRUE(stream.eof());
  }
  const struct {
    std::string text;
    rapidjson::ParseErrorCode code;
  } failures[] = {
      {std::string(kSmallDocument) + " trailing", rapidjson::kParseErrorDocumentRootNotSingular},
      {"{} {}", rapidjson::kParseErrorDocumentRootNotSingular},
      {"", rapidjson::kParseErrorDocumentEmpty},
      {"   ", rapidjson::kParseErrorDocumentEmpty},
      {"{\"a\": tru}", rapidjson::kParseErrorValueInvalid},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.text);
    std::istringstream stream(f.text);
    const auto parsed = Zeto::Authz::Metadata::ParseStream(stream, messages);
    ASSERT_TRUE(parsed && parsed->document);
    EXPECT_EQ(f.code, parsed->document->GetParseError());
  }
  // The one list was passed to all the calls above, so this shows that ParseStream() itself
  // reports nothing there, not even for broken text.
  EXPECT_TRUE(messages.empty());
}

// This overload takes a document that was parsed elsewhere, so it has to judge the parse result it
// is handed. A document with a parse error and a holder without a document both end in the same
// message and log line.
TEST(LoadAuthzInfoMetadataTest, FrameworkHolderIsLoadedAsParsed) {
  const auto info = NewInfo();
  auto logger = std::make_shared<TestSupport::RecordingLogger>();
  std::list<Zeto::BaseMessage> messages;

  Zeto::Provider::Metadata::ParsedMetadata holder;
  holder.document->Parse(kSmallDocument);
  EXPECT_TRUE(LoadAuthzInfoMetadata::Load(holder, info, logger, messages));
  EXPECT_EQ(1u, info->packages.size());
  EXPECT_TRUE(messages.empty());

  Zeto::Provider::Metadata::ParsedMetadata broken;
  broken.document->Parse("{\"privilege\": ");
  EXPECT_FALSE(LoadAuthzInfoMetadata::Load(broken, info, logger, messages));

  Zeto::Provider::Metadata::ParsedMetadata empty;
  empty.document.reset();
  EXPECT_FALSE(LoadAuthzInfoMetadata::Load(empty, info, logger, messages));

  // Wrapping the list in a Loaded borrows its Ids() helper; the other two fields are fillers.
  EXPECT_EQ((std::vector<std::string>{"zeto.authz.json.parse", "zeto.authz.json.parse"}),
            (MetadataTest::Loaded{false, {}, messages}.Ids()));
  const Lines lines = logger->Lines();
  // Fatal, because end() - 2 below would point before the beginning of a shorter list. The last
  // two lines are compared and not the whole log, since the successful load shares the logger and
  // may have written lines of its own.
  ASSERT_LE(2u, lines.size());
  EXPECT_EQ((Lines{"3:" + kParseError, "3:" + kParseError}), Lines(lines.end() - 2, lines.end()));
  // The package of the first load survives the two failures.
  EXPECT_EQ(1u, info->packages.size());
}

// What a stream looks like after a parse: its state bits and the unread rest.
struct StreamAfter {
  std::ios_base::iostate state;
  std::string rest;
  bool operator==(const StreamAfter& o) const { return state == o.state && rest == o.rest; }
};
std::ostream& operator<<(std::ostream& out, const StreamAfter& s) {
  return out << "state " << s.state << ", rest '" << s.rest << "'";
}
// The state is saved first, because clear() wipes it, and clear() is needed because a stream with
// a failure or end-of-file bit would give no characters. The call uses up the stream, so it can
// serve for one inspection.
StreamAfter Inspect(std::istringstream& stream) {
  StreamAfter after{stream.rdstate(), ""};
  stream.clear();
  std::getline(stream, after.rest, '\0');
  return after;
}

// Both entry points leave the stream exactly as RapidJSON's own stream
// wrapper with the plain recursive parse would: Load stops after the root
// value, ParseStream reads on to the end; a stream that is not good at the
// start reads as empty.
TEST(LoadAuthzInfoMetadataTest, StreamsAreLeftAsTheStandardWrapperLeavesThem) {
  // The texts mix complete roots, roots with something behind them and texts that break off or go
  // wrong midway, so the stopping point is compared after success and after errors at different
  // depths.
  const char* const texts[] = {
      "",       "  ",         "{}",       "{} ",       "{}x",  "{} {}",
      "{\"a\"", "{\"a\":1}}", "[1] tail", "\"s\"  ",   "12 3", "nul",
      "[1,",    "{\"a\":}",   "[1 2]",    "{\"a\" 1}", "[1,]", "{\"a\":\"\\x\"}",
  };
  for (const char* text : texts) {
    for (const bool startBad : {false, true}) {
      SCOPED_TRACE(std::string("'") + text + "'" + (startBad ? ", bad stream" : ""));
      // Parsing moves a stream forward, so the reference, Load() and ParseStream() each get their
      // own copy of the text.
      std::istringstream expected(text), loaded(text), parsed(text);
      if (startBad) {
        for (std::istringstream* s : {&expected, &loaded, &parsed}) {
          // The reference stream is marked as failed as well, so the expected result comes from
          // RapidJSON's wrapper in the same condition and is not written by hand.
          s->setstate(std::ios_base::failbit);
        }
      }
      rapidjson::IStreamWrapper wrapper(expected);
      rapidjson::Document reference;
      // This flag ends the parse after the root value, which is the behaviour expected of Load().
      reference.ParseStream<rapidjson::kParseStopWhenDoneFlag>(wrapper);
      const Loaded viaLoad = [&] {
        Loaded result;
        result.ok = LoadAuthzInfoMetadata::Load(loaded, NewInfo(), nullptr, result.messages);
        return result;
      }();
      EXPECT_EQ(Inspect(expected), Inspect(loaded));
      // Equality of two truths: a parse message must appear exactly when the reference failed. For
      // "[1] tail" both sides are false, since the root parses and Load() then complains about its
      // type.
      EXPECT_EQ(reference.HasParseError(),
                viaLoad.Ids() == std::vector<std::string>{"zeto.authz.json.parse"});

      // A second reference stream is needed, as Inspect() has emptied and cleared the first.
      std::istringstream expectedWhole(text);
      if (startBad) expectedWhole.setstate(std::ios_base::failbit);
      rapidjson::IStreamWrapper wholeWrapper(expectedWhole);
      rapidjson::Document wholeReference;
      wholeReference.ParseStream<rapidjson::kParseDefaultFlags>(wholeWrapper);
      std::list<Zeto::BaseMessage> unused;
      const auto ours = Zeto::Authz::Metadata::ParseStream(parsed, unused);
      EXPECT_EQ(Inspect(expectedWhole), Inspect(parsed));
      EXPECT_EQ(wholeReference.GetParseError(), ours->document->GetParseError());
      // Code and offset have to agree too. For "{} {}" that means the error for a second root, at
      // offset 3, where the second brace opens.
      EXPECT_EQ(wholeReference.GetErrorOffset(), ours->document->GetErrorOffset());
    }
  }
}

// Inputs that exercise every outcome of the loader, for the comparisons below.
const char* const kMixedInputs[] = {
    "",
    "[]",
    "{}",
    kSmallDocument,
    R"({"privilege": {"product": {"default": {}}}})",
    R"({"privilege": {"component": {"a.I": {"m": [1]}}}})",
    R"({"authentication": {"component": {"operations": {"a.I.m": ["undefined"]}}}})",
};

// Every input is loaded with and without a logger, into separate infos because a load writes to
// them. Result, messages, packages and operation schemes must agree, so logging cannot influence
// what is loaded.
TEST(LoadAuthzInfoMetadataTest, NullLoggerChangesNothingButTheLines) {
  for (const char* text : kMixedInputs) {
    SCOPED_TRACE(text);
    const auto logged = NewInfo();
    const Loaded withLogger = Load(text, logged);
    const auto quiet = NewInfo();
    std::list<Zeto::BaseMessage> messages;
    std::istringstream stream(text);
    EXPECT_EQ(withLogger.ok, LoadAuthzInfoMetadata::Load(stream, quiet, nullptr, messages));
    EXPECT_EQ(withLogger.Messages(), (Loaded{false, {}, messages}.Messages()));
    EXPECT_EQ(Dump(*logged), Dump(*quiet));
    EXPECT_EQ(Dump(logged->authnSchemas.operationSchemes),
              Dump(quiet->authnSchemas.operationSchemes));
  }
}

// Without a message list the result and the log lines stay the same; what a caller gives up is the
// list itself.
TEST(LoadAuthzInfoMetadataTest, OverloadWithoutMessagesGivesTheSameResult) {
  for (const char* text : kMixedInputs) {
    SCOPED_TRACE(text);
    const Loaded withMessages = Load(text, NewInfo());
    std::istringstream stream(text);
    auto logger = std::make_shared<TestSupport::RecordingLogger>();
    EXPECT_EQ(withMessages.ok, LoadAuthzInfoMetadata::Load(stream, NewInfo(), logger));
    EXPECT_EQ(withMessages.lines, logger->Lines());
  }
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  // Reserving first avoids repeated growth; the object prefix alone comes to 5 characters times
  // 100000.
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A parser that calls itself for each level could exhaust the stack at this depth. Closed brackets
// are valid JSON, so those rows fail later, at a type check, and a deeply nested member that the
// loader does not use does no harm at all.
TEST(LoadAuthzInfoMetadataTest, DeepNestingEndsInAnErrorNotAStackOverflow) {
  const std::size_t depth = 100000;
  const std::string open = Repeat("[", depth);
  const std::string closed = open + Repeat("]", depth);
  const std::string objects = Repeat("{\"a\":", depth) + "1" + Repeat("}", depth);
  const struct {
    std::string text;
    bool ok;
    std::vector<std::string> messages;
  } cases[] = {
      {open, false, {"zeto.authz.json.parse"}},
      {closed, false, {"zeto.authz.json.not.object(Root object)"}},
      {"{\"privilege\": " + closed + "}", false, {"zeto.authz.json.parse.type"}},
      {"{\"privilege\": {\"component\": {\"a.I\": {\"m\": " + closed + "}}}}",
       false,
       {"zeto.authz.json.parse.type"}},
      {"{\"ignored\": " + objects + "}", true, {}},
  };
  for (const auto& c : cases) {
    // Shortened, since the texts run to hundreds of thousands of characters.
    SCOPED_TRACE(c.text.substr(0, 40));
    const Loaded loaded = Load(c.text, NewInfo());
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.messages, loaded.Messages());

    std::list<Zeto::BaseMessage> unused;
    std::istringstream stream(c.text);
    const auto parsed = Zeto::Authz::Metadata::ParseStream(stream, unused);
    // The unclosed text is the one row that is malformed; for the others ParseStream() must
    // succeed even where Load() rejects the content.
    EXPECT_EQ(c.text == open, parsed->document->HasParseError());
  }
}

// The rows with a raw NUL give an explicit length, because a string built from a plain literal
// would end at that byte. In the second of them, 14 characters, the NUL and 3 more make 18, so the
// text breaks off before the section's value and fails. For a method listed twice the later list
// wins, unlike for a repeated section.
TEST(LoadAuthzInfoMetadataTest, HostileTextsNeverThrow) {
  // 1 << 20 is 1048576 characters, used at once as package, method and privilege name.
  const std::string longText(1 << 20, 'k');
  const struct {
    std::string text;
    bool ok;
    std::vector<std::string> packages;
  } cases[] = {
      // Keys and strings end, for the loader, at an escaped NUL character.
      {R"({"privilege\u0000x": {"component": {"a.I": {"m\u0000n": ["A\u0000B"]}}}})",
       true,
       {"'a' default=null", "'a' a.I.m=[A]"}},
      // A raw NUL byte reads as the end of the text.
      {std::string("{\"privilege\": {\"component\": {}}}\0garbage", 41), true, {}},
      {std::string("{\"privilege\": \0{}}", 18), false, {}},
      {"{\"privilege\": {\"component\": {\"" + longText + ".I\": {\"" + longText + "\": [\"" +
           longText + "\"]}}}}",
       true,
       {"'" + longText + "' default=null",
        "'" + longText + "' " + longText + ".I." + longText + "=[" + longText + "]"}},
      {"{\"privilege\": {\"component\": {\"a.I\": {\"m\": [\"A\"], \"m\": [\"B\"]}}}}",
       true,
       {"'a' default=null", "'a' a.I.m=[B]"}},
      {"{\"privilege\": {\"component\": {\"a.I\": {\"m\": [\"A\"", false, {}},
      {"{\"privilege\": {\"component\": {\"a.I\": {\"m\": [\"\\uD800\"]}}}}", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    const auto info = NewInfo();
    // Declared outside the macro so that the result is still in scope for the checks after it.
    Loaded loaded;
    EXPECT_NO_THROW(loaded = Load(c.text, info));
    EXPECT_EQ(c.ok, loaded.ok);
    EXPECT_EQ(c.packages, Dump(*info));
  }
}

}  // namespace
