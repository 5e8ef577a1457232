// SPDX-License-Identifier: Apache-2.0
// Tests of the forms of the `zeto-authz test` report: TAP read by a TAP
// consumer (prove), JUnit XML checked against the elements and attributes
// that the format requires, JSON parsed back; --run, --explain, and suites
// that run nothing.
#include <cctype>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "cli_fixture.h"
#include "runner_documents.h"

namespace {

using namespace ZetoCliTest;

// One case passes, two fail; the names hold what each format must escape.
const char kMixedCases[] = R"(
  {"name": "u1 runs a <on> x & \"y\"", "operation": "t.pkg.Svc.a", "user": "u1",
   "input": {"spec": {"id": "x"}}, "expect": "allowed"},
  {"name": "u1 runs b # SKIP not really", "operation": "t.pkg.Svc.b", "user": "u1",
   "expect": "allowed"},
  {"name": "c needs no user", "operation": "t.pkg.Svc.c", "expect": "allowed"})";

// The explanation of the second case, as the text report indents it.
const Lines kSecondExplanation = {
    "  user: u1",
    "  input: struct {}",
    "  schemes: pw",
    "  requires: B.Extra, B.Run on t.pkg.Svc.b (own list of t.pkg.Svc.b)",
    "  note: path b.items.sku reached nothing: Field 'items' not found.",
    "  missing: B.Extra on t.pkg.Svc.b (own list of t.pkg.Svc.b); u1 holds B.Run on t.pkg.Svc.b",
};

// Each test starts from fresh files written by SetUp: a suite with one pass and two failures, and
// a suite in which both cases pass. The tests run the tool on one of them and compare its output
// in one report form.
class ReportsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so this one has to ask for
    // itself before it writes files.
    if (IsSkipped()) return;
    File("metadata.json", RunnerMetadata());
    File("privileges.json", RunnerPrivileges());
    mixed_ = File("mixed.json", RunnerCases(kMixedCases));
    // The second case expects a refusal, so it passes when the call is refused. That keeps
    // "passed" apart from "allowed" in the reports.
    passing_ = File("passing.json", RunnerCases(R"(
      {"name": "u1 runs a", "operation": "t.pkg.Svc.a", "user": "u1",
       "input": {"spec": {"id": "x"}}, "expect": "allowed"},
      {"name": "d needs a user", "operation": "t.pkg.Svc.d", "expect": "refused",
       "error": "Unauthorized", "messages": ["zeto.authz.error.no.user"]})"));
  }

  // Passed to the tool as the suite's path, and expected back unchanged as the suite name in JUnit
  // and as "file" in JSON.
  std::string mixed_;
  std::string passing_;
};

// The expected report is put together in output order: the result lines of the first two cases,
// the six lines that explain the second, then the third case with its explanation and the totals.
// That makes 16 lines, compared as a whole, so an extra or missing line fails too.
TEST_F(ReportsTest, TextReportExplainsEachFailureUnderItsLine) {
  const ProgramRun run = Tool({"test", mixed_});
  EXPECT_EQ(1, run.status) << run.err;
  Lines expected = {
      R"(ok - u1 runs a <on> x & "y")",
      "not ok - u1 runs b # SKIP not really: expected allowed, got refused: Unauthorized "
      "[zeto.authz.error.no.privs]"};
  expected.insert(expected.end(), kSecondExplanation.begin(), kSecondExplanation.end());
  expected.insert(expected.end(),
                  {"not ok - c needs no user: expected allowed, got refused: Unauthorized "
                   "[zeto.authz.error.no.user]",
                   "  user: none (no authentication data)", "  input: struct {}", "  schemes: pw",
                   "  requires: Pkg.Read on t.pkg.Svc.c (default of package t.pkg; t.pkg.Svc.c "
                   "lists no privileges of its own)",
                   "  note: path c.labels.#key reached nothing: Field 'labels' not found.",
                   "  check: not made; the call has no user", "1 passed, 2 failed"});
  EXPECT_EQ(expected, run.OutLines());

  // --explain explains the passed case too.
  const Lines all = Tool({"test", mixed_, "--explain"}).OutLines();
  // Guards the index below: without a second line, all[1] would read past the end.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ("  user: u1", all[1]);
  // Only the passed case gains an explanation, and it takes five lines: 16 + 5 = 21. The two
  // failures are explained with or without the option.
  EXPECT_EQ(expected.size() + 5, all.size());
}

// Feeds the TAP output to a real consumer, once for a suite that passes and once for one that
// fails, under each set of extra options. Explanations and coverage must not disturb the stream.
TEST_F(ReportsTest, TapIsReadByProve) {
  if (!ProgramFound("prove")) {
    GTEST_SKIP() << "prove (Debian package perl) is not installed; scripts/install-deps adds it";
  }
  // The first element spells out its type so that the bare braces after it are converted to the
  // same vector type.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{},
                                                {"--explain"},
                                                {"--coverage"},
                                                {"--coverage-format=json", "--coverage"}}) {
    // Names the option set in failure messages; for a set of two options the first one stands for
    // both.
    SCOPED_TRACE(extra.empty() ? std::string("plain") : extra.front());
    std::vector<std::string> passing = {"test", passing_, "--format", "tap"};
    passing.insert(passing.end(), extra.begin(), extra.end());
    const ProgramRun pass = Tool(passing);
    EXPECT_EQ(0, pass.status);
    const std::string passTap = File("pass.tap", pass.out);
    // With --exec cat, prove runs "cat pass.tap" as if it were the test program, so the saved
    // report becomes the TAP stream and no Perl script is needed.
    const ProgramRun proved = RunProgram("prove", {"--exec", "cat", passTap}, dir_);
    EXPECT_EQ(0, proved.status) << pass.out << proved.out << proved.err;
    // The exit status alone would not show that prove recognised the tests, so its summary is
    // checked as well.
    EXPECT_NE(std::string::npos, proved.out.find("All tests successful.")) << proved.out;

    std::vector<std::string> mixed = {"test", mixed_, "--format", "tap"};
    mixed.insert(mixed.end(), extra.begin(), extra.end());
    const ProgramRun fail = Tool(mixed);
    EXPECT_EQ(1, fail.status);
    const std::string failTap = File("fail.tap", fail.out);
    const ProgramRun failed = RunProgram("prove", {"--exec", "cat", failTap}, dir_);
    // cat itself succeeds, so this status comes from what prove read in the report, not from a
    // program that failed.
    EXPECT_EQ(1, failed.status);
    // Both failures count, the "# SKIP" in a name is no directive, and the
    // plan and YAML blocks parse.
    EXPECT_NE(std::string::npos, failed.out.find("Failed tests:  2-3")) << fail.out << failed.out;
    // The total shows that the passed case was read too, which the list of failed numbers cannot
    // tell.
    EXPECT_NE(std::string::npos, failed.out.find("Tests: 3 Failed: 2")) << failed.out;
    EXPECT_EQ(std::string::npos, failed.out.find("Parse errors")) << failed.out;
    EXPECT_EQ(std::string::npos, failed.out.find("skipped")) << failed.out;
  }
}

// Checks the exact TAP lines, which prove would accept in more than one spelling. The order is
// version, plan, then each case with its YAML block, and the totals last.
TEST_F(ReportsTest, TapStartsWithVersionAndPlan) {
  const Lines lines = Tool({"test", mixed_, "--format", "tap"}).OutLines();
  // The lines up to index 5 are read below, so a shorter report has to stop the test here.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ("TAP version 13", lines[0]);
  EXPECT_EQ("1..3", lines[1]);
  EXPECT_EQ(R"(ok 1 - u1 runs a <on> x & "y")", lines[2]);
  // A bare # followed by SKIP would begin a TAP directive, so the # in the name needs a backslash.
  // The quotes and angle brackets of the first case need none.
  EXPECT_EQ(R"(not ok 2 - u1 runs b \# SKIP not really)", lines[3]);
  EXPECT_EQ("  ---", lines[4]);
  // The value is in double quotes because a plain YAML scalar cannot hold a colon followed by a
  // blank, as this message does twice.
  EXPECT_EQ(
      R"(  message: "expected allowed, got refused: Unauthorized [zeto.authz.error.no.privs]")",
      lines[5]);
  // The totals follow the last test as a TAP comment, which consumers do not count as a result.
  EXPECT_EQ("# 1 passed, 2 failed", lines.back());
}

// The smallest XML reader that the report needs: elements, attributes,
// character data and the predefined and numeric character references.
struct XmlElement {
  std::string name;
  // Keyed by name, so the order of the attributes in the document is lost; a repeated name is
  // refused while reading.
  std::map<std::string, std::string> attributes;
  // In document order, which the check of the suite relies on to find the properties first and the
  // system output last.
  std::vector<XmlElement> children;
  // Decoded character data of this element alone: the pieces before, between and after its
  // children are joined, blanks included, while a child's text stays with the child.
  std::string text;
};

// Recursive descent over one string. The methods share the position at_, move it past what they
// accept, and return false with a reason at the first mismatch. Comments, CDATA and DOCTYPE are
// refused, since after '<' a '!' begins no name.
class XmlReader {
 public:
  explicit XmlReader(const std::string& text) : text_(text) {}

  // Accepts an optional declaration, one root element and blanks around them. On failure error is
  // set and root may be partly filled. The position is not reset, so a reader serves for one call.
  bool Read(XmlElement& root, std::string& error) {
    Blanks();
    if (text_.compare(at_, 5, "<?xml") == 0) {
      const std::size_t end = text_.find("?>", at_);
      if (end == std::string::npos) return Fail("unterminated XML declaration", error);
      // The declaration is skipped unread; its version and encoding play no part.
      at_ = end + 2;
    }
    Blanks();
    if (!Element(root, error)) return false;
    Blanks();
    // Catches a second root element or plain text printed after the report, such as a coverage
    // table that escaped the XML.
    if (at_ != text_.size()) return Fail("content after the root element", error);
    return true;
  }

 private:
  // Returns false so that callers can report and leave in one statement. The offset is that of
  // at_, which during Decode still stands before the piece being decoded, not at the faulty
  // character.
  bool Fail(const std::string& reason, std::string& error) {
    error = reason + " at offset " + std::to_string(at_);
    return false;
  }
  // The cast keeps bytes above 127 from reaching isspace as negative values, for which its
  // behaviour is undefined.
  void Blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Returns an empty string and leaves the position alone when no name starts here; the callers
  // turn that into an error.
  std::string Name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '-' || text_[at_] == '_' || text_[at_] == ':')) {
      ++at_;
    }
    return text_.substr(start, at_ - start);
  }
  // Appends to decoded without clearing it, which is how Element joins the pieces of text around
  // child elements. For example, "a &lt;on&gt;" adds "a <on>".
  bool Decode(const std::string& raw, std::string& decoded, std::string& error) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Only attribute values can trip this: Element cuts character data just before the next '<'.
      if (raw[i] == '<') return Fail("'<' in character data", error);
      if (raw[i] != '&') {
        decoded += raw[i];
        continue;
      }
      const std::size_t end = raw.find(';', i);
      if (end == std::string::npos) return Fail("unterminated reference", error);
      // The name lies between '&' and ';'. For "&amp;" at i = 0, end is 4 and substr(1, 3) gives
      // "amp".
      const std::string name = raw.substr(i + 1, end - i - 1);
      static const std::map<std::string, char> kEntities = {
          {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
      if (kEntities.count(name) != 0) {
        decoded += kEntities.at(name);
      } else if (name.size() > 1 && name[0] == '#') {
        // A numeric reference is read as hexadecimal after "#x" and as decimal after "#": "#x41"
        // gives 65, the letter A, and "#10" gives a newline.
        decoded += static_cast<char>(std::stoi(name[1] == 'x' ? name.substr(2) : name.substr(1),
                                               nullptr, name[1] == 'x' ? 16 : 10));
      } else {
        return Fail("unknown entity &" + name + ";", error);
      }
      // The loop's own increment then steps past the ';'. Decoded characters are not looked at
      // again, so "&amp;lt;" becomes the text "&lt;" and not '<'.
      i = end;
    }
    return true;
  }
  // Reads one element from its '<' to the end of its end tag, in two loops: the first takes the
  // attributes, the second takes text and children. After success at_ stands just behind the
  // element.
  bool Element(XmlElement& element, std::string& error) {
    if (at_ >= text_.size() || text_[at_] != '<') return Fail("expected '<'", error);
    ++at_;
    element.name = Name();
    if (element.name.empty()) return Fail("element without a name", error);
    for (;;) {
      Blanks();
      // compare clips its length at the end of the text, so a document cut short simply does not
      // match. An element closed this way keeps an empty text and no children.
      if (text_.compare(at_, 2, "/>") == 0) {
        at_ += 2;
        return true;
      }
      if (at_ < text_.size() && text_[at_] == '>') {
        ++at_;
        break;
      }
      const std::string name = Name();
      // The length is tested before either character is read. No blanks are accepted around the
      // '='.
      if (name.empty() || at_ + 1 >= text_.size() || text_[at_] != '=' ||
          (text_[at_ + 1] != '"' && text_[at_ + 1] != '\'')) {
        return Fail("bad attribute in <" + element.name + ">", error);
      }
      const char quote = text_[at_ + 1];
      // The value ends at the same kind of quote that opened it, so the other kind may stand
      // inside.
      const std::size_t end = text_.find(quote, at_ + 2);
      if (end == std::string::npos) return Fail("unterminated attribute value", error);
      std::string value;
      // at_ is still on the '='. With id="x1" the '=' is at 2, the value starts at 4 and the
      // closing quote is at 6, so the length is 6 - 2 - 2 = 2.
      if (!Decode(text_.substr(at_ + 2, end - at_ - 2), value, error)) return false;
      // emplace leaves an existing key alone and says so, which reveals a repeated attribute; XML
      // does not allow one.
      if (!element.attributes.emplace(name, value).second) {
        return Fail("attribute " + name + " given twice", error);
      }
      at_ = end + 1;
    }
    for (;;) {
      const std::size_t next = text_.find('<', at_);
      if (next == std::string::npos) return Fail("unterminated <" + element.name + ">", error);
      // Text in front of a child or an end tag is added to what is already there: <a>x<b/>y</a>
      // leaves "xy" in a.
      if (!Decode(text_.substr(at_, next - at_), element.text, error)) return false;
      at_ = next;
      if (text_.compare(at_, 2, "</") == 0) {
        at_ += 2;
        // The end tag must name the innermost open element and close at once; a blank before its
        // '>' is refused.
        if (Name() != element.name || at_ >= text_.size() || text_[at_] != '>') {
          return Fail("mismatched end tag of <" + element.name + ">", error);
        }
        ++at_;
        return true;
      }
      // The child is added first and filled in place. The reference stays valid during the call,
      // because only the child's own list grows meanwhile.
      element.children.emplace_back();
      if (!Element(element.children.back(), error)) return false;
    }
  }

  // A reference, not a copy: the text must outlive the reader. The tests read from the output of a
  // run that is still in scope.
  const std::string& text_;
  std::size_t at_ = 0;
};

// Digits only and at least one of them, so "12" passes while "", "-1" and "1.5" do not.
bool IsCount(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Digits, then optionally a dot and more digits: "0.004" splits into "0" and "004". ".5", "1." and
// an exponent are refused. Without a dot, substr takes the whole text.
bool IsSeconds(const std::string& text) {
  const std::size_t dot = text.find('.');
  return IsCount(text.substr(0, dot)) &&
         (dot == std::string::npos || IsCount(text.substr(dot + 1)));
}

// YYYY-MM-DDTHH:MM:SS, without a zone.
bool IsTimestamp(const std::string& text) {
  // In the pattern a 'd' stands for a digit and every other character for itself. It checks the
  // shape only, not the range of a month or an hour.
  const std::string shape = "dddd-dd-ddTdd:dd:dd";
  // Refuses a trailing zone such as "Z", and keeps the index below within the text.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
      return false;
  }
  return true;
}

// Checks a <testsuite> against the JUnit format's required elements and
// attributes: name, tests, failures, errors, time, timestamp and hostname;
// <properties> first, then the test cases (name, classname, time; at most
// one <failure> or <error>, which needs a type), then <system-out> and
// <system-err>; the counts agree with the cases.
void ExpectValidTestSuite(const XmlElement& suite) {
  EXPECT_EQ("testsuite", suite.name);
  for (const char* required :
       {"name", "tests", "failures", "errors", "time", "timestamp", "hostname"}) {
    EXPECT_EQ(1u, suite.attributes.count(required)) << required;
  }
  // The loop above names an absent attribute; at() then throws, which ends the test rather than
  // comparing an empty value.
  EXPECT_FALSE(suite.attributes.at("name").empty());
  EXPECT_FALSE(suite.attributes.at("hostname").empty());
  EXPECT_TRUE(IsCount(suite.attributes.at("tests")));
  EXPECT_TRUE(IsCount(suite.attributes.at("failures")));
  EXPECT_TRUE(IsCount(suite.attributes.at("errors")));
  EXPECT_TRUE(IsSeconds(suite.attributes.at("time"))) << suite.attributes.at("time");
  EXPECT_TRUE(IsTimestamp(suite.attributes.at("timestamp"))) << suite.attributes.at("timestamp");

  // Properties, system-out and system-err make three even without a case, and the positions used
  // below depend on them. A failed ASSERT leaves only this function, so the calling test goes on.
  ASSERT_GE(suite.children.size(), 3u);
  EXPECT_EQ("properties", suite.children.front().name);
  for (const XmlElement& property : suite.children.front().children) {
    EXPECT_EQ("property", property.name);
    EXPECT_EQ(1u, property.attributes.count("name"));
    EXPECT_EQ(1u, property.attributes.count("value"));
  }
  EXPECT_EQ("system-out", suite.children[suite.children.size() - 2].name);
  EXPECT_EQ("system-err", suite.children.back().name);
  std::size_t cases = 0;
  std::size_t failures = 0;
  // Skips the first child and the last two: with six children i takes 1, 2 and 3. Adding to i,
  // rather than subtracting from the size, cannot wrap around below zero.
  for (std::size_t i = 1; i + 2 < suite.children.size(); ++i) {
    const XmlElement& testCase = suite.children[i];
    EXPECT_EQ("testcase", testCase.name);
    for (const char* required : {"name", "classname", "time"}) {
      EXPECT_EQ(1u, testCase.attributes.count(required)) << required;
    }
    EXPECT_TRUE(IsSeconds(testCase.attributes.at("time")));
    EXPECT_LE(testCase.children.size(), 1u);
    for (const XmlElement& outcome : testCase.children) {
      EXPECT_TRUE(outcome.name == "failure" || outcome.name == "error") << outcome.name;
      EXPECT_EQ(1u, outcome.attributes.count("type"));
      if (outcome.name == "failure") ++failures;
    }
    ++cases;
  }
  // Compared as text, so the attribute must be the plain number: "3" agrees, "03" does not.
  EXPECT_EQ(std::to_string(cases), suite.attributes.at("tests"));
  EXPECT_EQ(std::to_string(failures), suite.attributes.at("failures"));
}

// Reads the report back as XML, checks its general form, then compares the values that belong to
// the mixed suite.
TEST_F(ReportsTest, JunitHoldsWhatTheFormatRequires) {
  const ProgramRun run = Tool({"test", mixed_, "--format", "junit", "--coverage"});
  EXPECT_EQ(1, run.status) << run.err;
  XmlElement suite;
  std::string error;
  ASSERT_TRUE(XmlReader(run.out).Read(suite, error)) << error << "\n" << run.out;
  ExpectValidTestSuite(suite);
  EXPECT_EQ(mixed_, suite.attributes.at("name"));

  // The properties, three cases, system-out and system-err. The fixed positions below rest on this
  // count.
  ASSERT_EQ(6u, suite.children.size());
  const XmlElement& first = suite.children[1];
  EXPECT_EQ(R"(u1 runs a <on> x & "y")", first.attributes.at("name"));
  EXPECT_EQ("t.pkg.Svc.a", first.attributes.at("classname"));
  EXPECT_TRUE(first.children.empty());

  // The failure's message says what differed, its text is the explanation.
  const XmlElement& second = suite.children[2];
  ASSERT_EQ(1u, second.children.size());
  const XmlElement& failure = second.children[0];
  EXPECT_EQ("failure", failure.name);
  EXPECT_EQ("expected allowed, got refused: Unauthorized [zeto.authz.error.no.privs]",
            failure.attributes.at("message"));
  Lines explanation;
  // JUnit holds the explanation without the two blanks by which the text report indents it, so
  // they are cut off before comparing.
  for (const std::string& line : kSecondExplanation) explanation.push_back(line.substr(2));
  EXPECT_EQ(explanation, SplitLines(failure.text));

  const XmlElement& properties = suite.children[0];
  ASSERT_EQ(3u, properties.children.size());
  EXPECT_EQ("coverage.operations", properties.children[0].attributes.at("name"));
  // The suite calls operations a, b and c; 75.0% is three out of four.
  EXPECT_EQ("75.0%", properties.children[0].attributes.at("value"));
  // The coverage table belongs in system-out, as loose text after the XML would break the
  // document. Two of the three paths, b.items.sku and c.labels.#key, reach nothing, which leaves 1
  // of 3.
  EXPECT_NE(std::string::npos, suite.children[4].text.find("coverage of paths: 1 of 3 (33.3%)\n"))
      << suite.children[4].text;

  // A passing suite without coverage is as valid.
  const ProgramRun pass = Tool({"test", passing_, "--format=junit"});
  EXPECT_EQ(0, pass.status);
  XmlElement passSuite;
  ASSERT_TRUE(XmlReader(pass.out).Read(passSuite, error)) << error;
  // Without --coverage the properties element must still be there, since the check expects it as
  // the first child.
  ExpectValidTestSuite(passSuite);
  EXPECT_EQ("0", passSuite.attributes.at("failures"));
}

TEST_F(ReportsTest, JsonParsesBackWithOutcomesExpectationsAndExplanations) {
  const ProgramRun run = Tool({"test", mixed_, "--format", "json", "--coverage"});
  EXPECT_EQ(1, run.status) << run.err;
  rapidjson::Document report;
  report.Parse(run.out.c_str());
  // RapidJSON by default also reports an error for anything after the root value, so a coverage
  // table printed behind the JSON would be caught here.
  ASSERT_FALSE(report.HasParseError()) << run.out;
  EXPECT_EQ(1u, report["passed"].GetUint());
  EXPECT_EQ(2u, report["failed"].GetUint());
  EXPECT_EQ(mixed_, report["file"].GetString());
  ASSERT_EQ(3u, report["cases"].Size());

  const rapidjson::Value& first = report["cases"][0];
  // Both sides are C strings, so EXPECT_EQ would compare pointers instead of characters.
  EXPECT_STREQ(R"(u1 runs a <on> x & "y")", first["name"].GetString());
  EXPECT_TRUE(first["passed"].GetBool());
  // Absence has to be asked with HasMember, because operator[] is meant for members that exist.
  EXPECT_FALSE(first.HasMember("failure"));
  EXPECT_STREQ("allowed", first["got"]["outcome"].GetString());
  EXPECT_TRUE(first["explanation"]["checked"].GetBool());  // explained though it passed

  const rapidjson::Value& second = report["cases"][1];
  EXPECT_FALSE(second["passed"].GetBool());
  EXPECT_STREQ("u1", second["user"].GetString());
  EXPECT_STREQ("allowed", second["expected"]["outcome"].GetString());
  EXPECT_STREQ("refused", second["got"]["outcome"].GetString());
  EXPECT_STREQ("Unauthorized", second["got"]["error"].GetString());
  EXPECT_STREQ("zeto.authz.error.no.privs", second["got"]["messages"][0]["id"].GetString());
  EXPECT_STREQ("expected allowed, got refused: Unauthorized [zeto.authz.error.no.privs]",
               second["failure"].GetString());
  const rapidjson::Value& explanation = second["explanation"];
  Lines lines;
  for (const rapidjson::Value& line : explanation["lines"].GetArray()) {
    // The JSON lines come without indentation; two blanks are put in front to match the text
    // report's form.
    lines.push_back(std::string("  ") + line.GetString());
  }
  EXPECT_EQ(kSecondExplanation, lines);
  const rapidjson::Value& requirement = explanation["requirements"]["items"][0];
  EXPECT_STREQ("t.pkg.Svc.b", requirement["object"].GetString());
  EXPECT_STREQ("operation", requirement["origin"]["kind"].GetString());
  const rapidjson::Value& missing = explanation["missing"][0];
  EXPECT_STREQ("B.Extra", missing["privileges"][0].GetString());
  // Checked before the index below, which is valid only on an array.
  ASSERT_TRUE(missing["held"].IsArray());
  EXPECT_STREQ("B.Run", missing["held"][0].GetString());
  const rapidjson::Value& path = explanation["paths"][0];
  EXPECT_STREQ("b.items.sku", path["path"].GetString());
  // A path that found nothing is still listed, with a count of zero and the reason, rather than
  // being left out.
  EXPECT_EQ(0u, path["reached"].GetUint());
  EXPECT_STREQ("Field 'items' not found.", path["reasons"][0].GetString());

  const rapidjson::Value& third = report["cases"][2];
  // A case without a user gives null, not an empty string, so the two can be told apart.
  EXPECT_TRUE(third["user"].IsNull());
  EXPECT_STREQ("package-default",
               third["explanation"]["requirements"]["items"][0]["origin"]["kind"].GetString());
  // Operation c has an entry that lists no privileges, so the package default applies. The flag
  // tells this from an operation with no entry at all.
  EXPECT_TRUE(
      third["explanation"]["requirements"]["items"][0]["origin"]["operationHasEntry"].GetBool());
  EXPECT_EQ(3u, report["coverage"]["paths"]["total"].GetUint());
}

// The pattern may match anywhere in a name: "runs a" selects "u1 runs a ..." but not "u1 runs b
// ...". Cases left out count neither as passed nor as failed, so the status is 0 although others
// in the file would fail.
TEST_F(ReportsTest, RunSelectsCasesByName) {
  const ProgramRun runs = Tool({"test", mixed_, "--run", "runs a"});
  EXPECT_EQ(0, runs.status);
  EXPECT_EQ((Lines{R"(ok - u1 runs a <on> x & "y")", "1 passed, 0 failed"}), runs.OutLines());

  // SKIP picks the second case and needs picks the third, and both of them fail.
  const ProgramRun two = Tool({"test", mixed_, "--run=SKIP|needs"});
  EXPECT_EQ(1, two.status);
  EXPECT_EQ("0 passed, 2 failed", two.OutLines().back());

  // Selecting nothing is an error, so a mistyped pattern cannot look like a successful run.
  ExpectError(Tool({"test", mixed_, "--run", "nothing like it"}),
              "mixed.json: --run matched none of the 3 cases");
  ExpectError(Tool({"test", mixed_, "--run", "(unclosed"}),
              "--run takes a regular expression (ECMAScript syntax)");
}

TEST_F(ReportsTest, SuiteWithoutCasesIsAnError) {
  ExpectError(Tool({"test", File("empty.json", RunnerCases(""))}),
              "empty.json: the suite holds no case");
  // A machine-readable form gets the same error rather than a valid report with zero tests.
  ExpectError(Tool({"test", File("empty.json", RunnerCases("")), "--format", "junit"}),
              "the suite holds no case");
}

TEST_F(ReportsTest, FormatOptionsAreChecked) {
  ExpectError(Tool({"test", mixed_, "--format", "xml"}), "--format takes text, tap, junit or json");
  ExpectError(Tool({"test", mixed_, "--coverage-format", "html"}),
              "--coverage-format takes text or json");
  ExpectError(Tool({"test", mixed_, "--coverage=yes"}), "--coverage takes no value");
  ExpectError(Tool({"test", mixed_, "--format", "tap", "--format", "json"}),
              "--format given twice");
  // The authorize command takes fewer forms than test. The test creates no files m and p, so the
  // option must be checked before the documents are opened.
  ExpectError(Tool({"authorize", "--metadata", "m", "--privileges", "p", "--operation", "a.B.c",
                    "--format", "tap"}),
              "--format takes text or json");
}

}  // namespace
