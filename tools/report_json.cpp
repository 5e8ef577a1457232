// SPDX-License-Identifier: Apache-2.0
// The JSON report: one document with every case's expectation, outcome,
// decision record, what differed and explanation, the counts, and the
// coverage report.
#include <string>

#include "json_output.h"
#include "test_report.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Builds the whole report in memory with one JsonWriter and copies the buffer to the stream after
// the root object is closed. WriteJsonReport walks the cases in order and hands the same writer to
// the two helpers, and each of them writes exactly one object. The writer must therefore be
// waiting for a value, so the caller writes the key first. Text taken from cases and decisions
// goes through WriteJsonString, while fixed words go straight to the writer.
void WriteExpectation(JsonWriter& writer, const TestCase& c) {
  writer.StartObject();
  writer.Key("outcome");
  writer.String(c.expectAllowed ? "allowed" : "refused");
  // A case that states no error or no messages gets no such key, which keeps "not stated" distinct
  // from a stated empty value.
  if (c.hasError) {
    writer.Key("error");
    WriteJsonString(writer, c.error);
  }
  if (c.hasMessages) {
    writer.Key("messages");
    WriteJsonStrings(writer, c.messages);
  }
  writer.EndObject();
}

// An allowed decision yields only the outcome. For a refusal, each message pair becomes an object
// with id and text, unlike the plain list under "expected".
void WriteOutcome(JsonWriter& writer, const Decision& decision) {
  writer.StartObject();
  writer.Key("outcome");
  writer.String(decision.allowed ? "allowed" : "refused");
  if (!decision.allowed) {
    writer.Key("error");
    WriteJsonString(writer, decision.error);
    writer.Key("messages");
    writer.StartArray();
    for (const auto& message : decision.messages) {
      writer.StartObject();
      writer.Key("id");
      WriteJsonString(writer, message.first);
      writer.Key("text");
      WriteJsonString(writer, message.second);
      writer.EndObject();
    }
    writer.EndArray();
  }
  writer.EndObject();
}

}  // namespace

void WriteJsonReport(const SuiteResult& suite, const ReportSettings&, std::ostream& out) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartObject();
  writer.Key("file");
  WriteJsonString(writer, suite.file);
  writer.Key("cases");
  writer.StartArray();
  for (const CaseResult& result : suite.cases) {
    const TestCase& c = result.testCase;
    writer.StartObject();
    writer.Key("name");
    WriteJsonString(writer, c.name);
    writer.Key("passed");
    writer.Bool(result.passed());
    writer.Key("operation");
    WriteJsonString(writer, c.operation);
    writer.Key("user");
    // The key is already written, so a case without a user must still supply a value, here null.
    if (c.hasUser) {
      WriteJsonString(writer, c.user);
    } else {
      writer.Null();
    }
    writer.Key("requireUser");
    writer.Bool(c.requireUser);
    writer.Key("expected");
    WriteExpectation(writer, c);
    writer.Key("got");
    WriteOutcome(writer, result.decision);
    // The library's decision record: what a service's decision log writes.
    if (!result.decision.record.empty()) {
      // RawValue inserts the record's text without parsing it, so the record must already be one
      // complete JSON object. An empty record skips the key too, since a key without a value would
      // break the document.
      writer.Key("record");
      writer.RawValue(result.decision.record.c_str(), result.decision.record.size(),
                      rapidjson::kObjectType);
    }
    if (!result.passed()) {
      writer.Key("failure");
      WriteJsonString(writer, result.failure);
    }
    writer.Key("seconds");
    writer.Double(result.seconds);
    writer.Key("explanation");
    WriteExplanationJson(writer, result.explanation, result.explanationLines);
    writer.EndObject();
  }
  writer.EndArray();
  writer.Key("passed");
  writer.Uint64(suite.passed);
  writer.Key("failed");
  writer.Uint64(suite.failed);
  if (suite.hasCoverage) {
    writer.Key("coverage");
    WriteCoverageJson(writer, suite.coverage);
  }
  writer.EndObject();
  out << std::string(buffer.GetString(), buffer.GetSize()) << "\n";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
