// SPDX-License-Identifier: Apache-2.0
// Loading a generated metadata document of about 1.8 MB: from a stream
// (parse and read), from a document parsed beforehand (read only), parsing
// the same stream into a document and nothing else, and, as the baseline of
// the ratios printed at the end, RapidJSON parsing the same bytes from
// memory with the loader's flags.
//
//   metadata_load_bench --benchmark_repetitions=5
#include <memory>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>

#include "authz/authz_info.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "framework/parsed_metadata.h"
#include "json/istream_reader.h"
#include "ratio_reporter.h"

namespace {

// A privilege component of `interfaces` interfaces, spread over 20 packages,
// each with 10 methods and 10 argument paths, and an authentication
// component that names every interface and some operations.
std::string MakeDocument(int interfaces) {
  std::string text = R"({"privilege": {"component": {"name": "bench", "default": {)";
  for (int p = 0; p < 20; ++p) {
    text += (p ? ", " : "") + std::string("\"com.example.pkg") + std::to_string(p) +
            "\": [\"Pkg.Read\", \"Pkg.Write\"]";
  }
  text += "}";
  for (int i = 0; i < interfaces; ++i) {
    text +=
        ", \"com.example.pkg" + std::to_string(i % 20) + ".Service" + std::to_string(i) + "\": {";
    for (int m = 0; m < 10; ++m) {
      const std::string method = "operation" + std::to_string(m);
      text += (m ? ", \"" : "\"") + method + "\": [\"Service.Call\", \"Service.Audit\"], \"" +
              method + ".request.accountId\": [\"Account.Use\"]";
    }
    text += "}";
  }
  text += R"(}}, "authentication": {"component": {"schemes": {"basic": {"authenticationScheme": )"
          R"("com.example.basic"}, "token": {"authenticationScheme": "com.example.token"}},)"
          R"( "packages": {"com.example": ["basic"]}, "services": {)";
  for (int i = 0; i < interfaces; ++i) {
    text += (i ? ", \"" : "\"") + std::string("com.example.pkg") + std::to_string(i % 20) +
            ".Service" + std::to_string(i) + "\": [\"token\", \"basic\"]";
  }
  text += "}, \"operations\": {";
  for (int i = 0; i < interfaces; ++i) {
    text += (i ? ", \"" : "\"") + std::string("com.example.pkg") + std::to_string(i % 20) +
            ".Service" + std::to_string(i) + ".operation0\": [\"token\"]";
  }
  text += "}}}}";
  return text;
}

// Reads a string in place, so that the loop measures the load and not a copy.
class StringBuf : public std::streambuf {
 public:
  explicit StringBuf(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

const std::string& Document() {
  static const std::string text = MakeDocument(1620);
  return text;
}

void BM_LoadFromStream(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    auto info = std::make_shared<Zeto::Authz::AuthzInfo>();
    StringBuf buffer(text);
    std::istream stream(&buffer);
    benchmark::DoNotOptimize(
        Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(stream, info, nullptr));
    state.PauseTiming();  // the model is made once and kept: its release is not measured
    info.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["document_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadFromStream)->Unit(benchmark::kMillisecond);

void BM_LoadParsedDocument(benchmark::State& state) {
  Zeto::Provider::Metadata::ParsedMetadata parsed;
  parsed.document->Parse(Document().c_str());
  std::list<Zeto::BaseMessage> messages;
  for (auto _ : state) {
    auto info = std::make_shared<Zeto::Authz::AuthzInfo>();
    benchmark::DoNotOptimize(
        Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(parsed, info, nullptr, messages));
    state.PauseTiming();
    info.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadParsedDocument)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    StringBuf buffer(text);
    std::istream stream(&buffer);
    Zeto::Authz::Detail::IStreamReader reader(stream);
    rapidjson::Document document;
    document.ParseStream<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(
        reader);
    benchmark::DoNotOptimize(document.HasParseError());
  }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ParseFromMemory(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(text.data(),
                                                                                       text.size());
    benchmark::DoNotOptimize(document.HasParseError());
  }
}
BENCHMARK(BM_ParseFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return Bench::RunWithRatios(
      argc, argv,
      {{"BM_LoadFromStream", "BM_ParseFromMemory", "metadata load / parse from memory"},
       {"BM_ParseOnly", "BM_ParseFromMemory", "parse from the stream / parse from memory"}});
}
