// SPDX-License-Identifier: Apache-2.0
// lint: the library's linter on the metadata documents given (and the
// privilege documents of --privileges), as lines or as a JSON document.
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "authz/lint/linter.h"
#include "commands.h"
#include "printable.h"
#include "source_text.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

std::vector<Lint::SourceDocument> ReadAll(const std::vector<std::string>& paths) {
  std::vector<Lint::SourceDocument> documents;
  for (const std::string& path : paths) documents.push_back({path, ReadSourceText(path)});
  return documents;
}

void WriteJson(std::ostream& out, const std::vector<Lint::Finding>& findings, std::size_t errors,
               std::size_t warnings) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // Texts from documents may hold bytes that are not UTF-8: they are
  // escaped as in the text report, so that the report is valid JSON.
  auto text = [&writer](const std::string& value) {
    const std::string printable = Printable(value);
    writer.String(printable.data(), static_cast<rapidjson::SizeType>(printable.size()));
  };
  writer.StartObject();
  writer.Key("findings");
  writer.StartArray();
  for (const Lint::Finding& finding : findings) {
    writer.StartObject();
    writer.Key("file");
    text(finding.file);
    writer.Key("line");
    writer.Uint64(finding.line);
    writer.Key("column");
    writer.Uint64(finding.column);
    writer.Key("severity");
    writer.String(Lint::SeverityName(finding.severity));
    writer.Key("id");
    text(finding.id);
    writer.Key("message");
    text(finding.message);
    writer.Key("path");
    text(finding.path);
    writer.EndObject();
  }
  writer.EndArray();
  writer.Key("errors");
  writer.Uint64(errors);
  writer.Key("warnings");
  writer.Uint64(warnings);
  writer.EndObject();
  out << buffer.GetString() << "\n";
}

}  // namespace

int RunLint(const Options& options, std::ostream& out) {
  const std::vector<Lint::SourceDocument> metadata = ReadAll(options.files);
  const std::vector<Lint::SourceDocument> privileges = ReadAll(options.privileges);
  Lint::LintOptions lintOptions;
  lintOptions.noAuthenticationScheme = options.noAuthenticationScheme;
  const std::vector<Lint::Finding> findings =
      Lint::LintDocuments(metadata, privileges, lintOptions);
  std::size_t errors = 0;
  for (const Lint::Finding& finding : findings) {
    if (finding.severity == Lint::Severity::Error) ++errors;
  }
  const std::size_t warnings = findings.size() - errors;
  if (options.jsonFormat) {
    WriteJson(out, findings, errors, warnings);
  } else {
    for (const Lint::Finding& finding : findings) out << Printable(FindingText(finding)) << "\n";
  }
  return errors > 0 || (options.denyWarnings && warnings > 0) ? 1 : 0;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
