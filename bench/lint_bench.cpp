// SPDX-License-Identifier: Apache-2.0
// Linting and formatting a generated metadata document of about 600 KB (and
// a privilege document granting every operation), against the floor of
// RapidJSON parsing the same bytes from memory.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "authz/lint/formatter.h"
#include "authz/lint/linter.h"

namespace {

// Generates one metadata text and one grants text, then times parsing, linting and formatting
// them. The texts are built by string concatenation, and Service supplies the interface names to
// both, so the grants refer to operations that the metadata declares. Metadata and Grants keep the
// finished texts for all benchmarks here. With 540 interfaces over 20 packages, each package gets
// 27.
constexpr int kInterfaces = 540;

// The package repeats every 20 and the service number does not, so names are unique: 23 gives
// com.example.pkg3.Service23.
std::string Service(int i) {
  return "com.example.pkg" + std::to_string(i % 20) + ".Service" + std::to_string(i);
}

// 20 packages with defaults, interfaces of 10 methods and 10 argument paths
// each, and an authentication component that names every interface and
// one operation of each.
std::string MakeMetadata() {
  std::string text = R"({"privilege": {"component": {"name": "bench", "default": {)";
  for (int p = 0; p < 20; ++p) {
    // The std::string is needed because two character pointers cannot be added; the separator is
    // left out before the first entry.
    text += (p ? ", " : "") + std::string("\"com.example.pkg") + std::to_string(p) +
            "\": [\"Pkg.Read\", \"Pkg.Write\"]";
  }
  // Closes only the default object, so the interfaces that follow are members of component, next
  // to name and default.
  text += "}";
  for (int i = 0; i < kInterfaces; ++i) {
    text += ", \"" + Service(i) + "\": {";
    for (int m = 0; m < 10; ++m) {
      const std::string method = "operation" + std::to_string(m);
      // Method 0 yields two keys, operation0 and operation0.request.accountId; the choice at the
      // front also supplies the opening quote.
      text += (m ? ", \"" : "\"") + method + "\": [\"Service.Call\", \"Service.Audit\"], \"" +
              method + ".request.accountId\": [\"Account.Use\"]";
    }
    text += "}";
  }
  // The two leading braces close component and privilege; the text then leaves the services object
  // open for the loop below.
  text += R"(}}, "authentication": {"component": {"schemes": {"basic": {"authenticationScheme": )"
          R"("com.example.basic"}, "token": {"authenticationScheme": "com.example.token"}},)"
          R"( "packages": {"com.example": ["basic"]}, "services": {)";
  for (int i = 0; i < kInterfaces; ++i) {
    text += (i ? ", \"" : "\"") + Service(i) + "\": [\"token\", \"basic\"]";
  }
  text += "}, \"operations\": {";
  for (int i = 0; i < kInterfaces; ++i) {
    text += (i ? ", \"" : "\"") + Service(i) + ".operation0\": [\"token\"]";
  }
  // Closes operations, component, authentication and the root, in that order.
  text += "}}}}";
  return text;
}

std::string MakeGrants() {
  std::string text = "[";
  for (int i = 0; i < kInterfaces; ++i) {
    // Users repeat every 50 entries: entries 1 and 51 both belong to u1, but for different
    // operations.
    text += std::string(i ? ", " : "") + "{\"obj\": \"" + Service(i) +
            ".operation0\", \"user\": \"u" + std::to_string(i % 50) +
            "\", \"privs\": [\"Service.Call\", \"Service.Audit\", \"Pkg.Read\", \"Pkg.Write\", "
            "\"Account.Use\"]}";
  }
  return text + "]";
}

// The text is built on the first call and kept, so the references stay valid until the program
// ends.
const std::string& Metadata() {
  static const std::string text = MakeMetadata();
  return text;
}

const std::string& Grants() {
  static const std::string text = MakeGrants();
  return text;
}

void BM_ParseFromMemory(benchmark::State& state) {
  for (auto _ : state) {
    // A new document per pass, so building and releasing its tree are both timed.
    rapidjson::Document document;
    document.Parse(Metadata().data(), Metadata().size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
  // Bytes per second over the same text, to be read against the lint and format rates.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Metadata().size()));
}
BENCHMARK(BM_ParseFromMemory)->Unit(benchmark::kMillisecond);

void BM_LintMetadata(benchmark::State& state) {
  const std::vector<Zeto::Authz::Lint::SourceDocument> metadata = {{"m.json", Metadata()}};
  for (auto _ : state) {
    // The empty second argument means no grant documents; BM_LintWithGrants differs only in
    // passing one.
    benchmark::DoNotOptimize(Zeto::Authz::Lint::LintDocuments(metadata, {}));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Metadata().size()));
}
BENCHMARK(BM_LintMetadata)->Unit(benchmark::kMillisecond);

// Sets no byte rate, as two documents are read; compare its time with BM_LintMetadata to see what
// the grants add.
void BM_LintWithGrants(benchmark::State& state) {
  const std::vector<Zeto::Authz::Lint::SourceDocument> metadata = {{"m.json", Metadata()}};
  const std::vector<Zeto::Authz::Lint::SourceDocument> grants = {{"p.json", Grants()}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Zeto::Authz::Lint::LintDocuments(metadata, grants));
  }
}
BENCHMARK(BM_LintWithGrants)->Unit(benchmark::kMillisecond);

void BM_FormatMetadata(benchmark::State& state) {
  for (auto _ : state) {
    // Unlike in the lint benchmarks, the source document is made inside the loop, so its
    // construction is timed too.
    benchmark::DoNotOptimize(Zeto::Authz::Lint::FormatDocument({"m.json", Metadata()}));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(Metadata().size()));
}
BENCHMARK(BM_FormatMetadata)->Unit(benchmark::kMillisecond);

}  // namespace
