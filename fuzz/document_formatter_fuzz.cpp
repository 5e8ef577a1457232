// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the canonical formatter of documents, given any text. For
// every input:
//  - nothing is thrown; a refused document comes with at least one finding
//    and no text, a formatted one with a text that ends in a newline;
//  - formatting is a fixed point: the formatted text formats to itself;
//  - a document that loads also loads after the canonical formatting, to
//    the same model (as a metadata document) and the same map (as a
//    user-privilege document).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/lint/formatter.h"
#include "authz/lint/same_model.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "fuzz_check.h"

namespace {

using Zeto::Authz::AuthzInfo;
using Zeto::Authz::PrivilegeMap;
using Zeto::Authz::Lint::FormatOutcome;

FormatOutcome Format(const std::string& text) {
  try {
    return Zeto::Authz::Lint::FormatDocument({"fuzz.json", text});
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("the formatter threw: ") + e.what());
  }
  return FormatOutcome();
}

struct Metadata {
  bool loaded;
  std::shared_ptr<AuthzInfo> model = std::make_shared<AuthzInfo>();
};

Metadata LoadMetadata(const std::string& text) {
  Metadata result;
  result.model->authnSchemas.noAuthenticationScheme = "com.example.noauth";
  std::istringstream stream(text);
  std::list<Zeto::BaseMessage> messages;
  result.loaded =
      Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(stream, result.model, nullptr, messages);
  return result;
}

bool LoadPrivileges(const std::string& text, PrivilegeMap& map) {
  std::istringstream stream(text);
  return Zeto::Authz::AuthzDataJsonParser::Load(stream, map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const FormatOutcome outcome = Format(text);
  if (!outcome.formatted) {
    FUZZ_CHECK(!outcome.findings.empty() && outcome.text.empty(),
               "a refusal without a finding, or with a text");
    return 0;
  }
  FUZZ_CHECK(!outcome.text.empty() && outcome.text.back() == '\n',
             "a formatted text that does not end in a newline");
  const FormatOutcome again = Format(outcome.text);
  FUZZ_CHECK(
      again.formatted && again.text == outcome.text,
      "the formatted text formats otherwise:\n" + outcome.text + "\n--- then ---\n" + again.text);

  const Metadata original = LoadMetadata(text);
  const Metadata formatted = LoadMetadata(outcome.text);
  FUZZ_CHECK(!original.loaded || (formatted.loaded &&
                                  Zeto::Authz::Lint::SameModel(*formatted.model, *original.model)),
             "the formatted metadata document loads otherwise:\n" + outcome.text);
  PrivilegeMap originalMap;
  PrivilegeMap formattedMap;
  const bool privileges = LoadPrivileges(text, originalMap);
  const bool formattedPrivileges = LoadPrivileges(outcome.text, formattedMap);
  FUZZ_CHECK(!privileges || (formattedPrivileges &&
                             Zeto::Authz::Lint::SamePrivileges(formattedMap, originalMap)),
             "the formatted privilege document loads otherwise:\n" + outcome.text);
  return 0;
}
