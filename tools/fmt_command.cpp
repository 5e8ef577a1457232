// SPDX-License-Identifier: Apache-2.0
// fmt: the library's canonical layout of each document given, printed,
// written back, checked or shown as a diff.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "authz/lint/formatter.h"
#include "commands.h"
#include "line_diff.h"
#include "printable.h"
#include "source_text.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Replaces the file at `path` with `text` through a new file beside it, so
// that a failure leaves the original whole.
void WriteBack(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".zeto-fmt.tmp";
  {
    std::ofstream stream(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    stream << text;
    stream.flush();
    if (!stream) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw ToolError(Printable(path) + ": cannot write the formatted document");
    }
  }
  std::error_code status;
  const std::filesystem::perms permissions = std::filesystem::status(path, status).permissions();
  if (!status) std::filesystem::permissions(temporary, permissions, status);
  std::filesystem::rename(temporary, path, status);
  if (status) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw ToolError(Printable(path) + ": cannot replace the file: " + status.message());
  }
}

}  // namespace

int RunFmt(const Options& options, std::ostream& out) {
  if (options.fmtMode == FmtMode::Write) {
    for (const std::string& path : options.files) {
      if (path == "-") throw UsageError("fmt --write cannot rewrite standard input");
    }
  }
  int status = 0;
  for (const std::string& path : options.files) {
    const std::string text = ReadSourceText(path);
    const Lint::FormatOutcome outcome = Lint::FormatDocument({path, text});
    for (const Lint::Finding& finding : outcome.findings) {
      std::cerr << Printable(FindingText(finding)) << "\n";
    }
    if (!outcome.formatted) {
      status = 1;
      continue;
    }
    const bool changed = outcome.text != text;
    switch (options.fmtMode) {
      case FmtMode::Print:
        out << outcome.text;
        break;
      case FmtMode::Write:
        if (changed) WriteBack(path, outcome.text);
        break;
      case FmtMode::Check:
        if (changed) {
          out << Printable(path) << ": not formatted\n";
          status = 1;
        }
        break;
      case FmtMode::Diff:
        out << UnifiedDiff(path, text, outcome.text);
        break;
    }
  }
  return status;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
