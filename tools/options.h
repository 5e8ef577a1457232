// SPDX-License-Identifier: Apache-2.0
// The command line of zeto-authz, read into Options. Every problem is a
// ToolError naming the option or argument; no value of an option is quoted
// in it (an --input may hold secrets).
#ifndef TOOLS_OPTIONS_H_
#define TOOLS_OPTIONS_H_

#include <string>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Tool {

enum class Subcommand {
  Help,
  Version,
  CheckMetadata,
  CheckPrivileges,
  Authorize,
  Test,
  Lint,
  Fmt,
  Diff,
  Completion
};

// What fmt does with each file.
enum class FmtMode { Print, Write, Check, Diff };

struct Options {
  Subcommand subcommand = Subcommand::Help;
  // check-metadata, check-privileges, fmt: FILE...; lint: METADATA...; test, diff: CASES.json
  std::vector<std::string> files;

  // authorize, diff
  std::vector<std::string> metadata;
  std::vector<std::string> privileges;
  std::string operation;
  bool hasUser = false;
  std::string user;
  bool hasInput = false;
  std::string input;  // JSON text, or "@" and a file name
  std::vector<std::string> anonymousOperations;
  int detail = 1;
  bool explain = false;  // also test

  // authorize, check-metadata
  bool hasNoAuthenticationScheme = false;
  std::string noAuthenticationScheme;

  // lint (privileges also authorize)
  bool jsonFormat = false;
  bool denyWarnings = false;

  // fmt
  FmtMode fmtMode = FmtMode::Print;

  // check-metadata, authorize, test, diff; -1: no log
  int logLevel = -1;

  // authorize: the require-user filter in front of the authorization filter
  bool requireUser = false;

  // test: text, tap, junit or json; authorize, diff: text or json
  std::string format = "text";
  bool coverage = false;
  std::string coverageFormat = "text";  // text or json; implies coverage
  bool hasThreshold = false;            // implies coverage
  double threshold = 0;                 // percent, 0 to 100
  bool hasRun = false;
  std::string run;  // a regular expression (ECMAScript) searched in case names

  // diff: the candidate's documents (none given: the enforced ones)
  std::vector<std::string> candidateMetadata;
  std::vector<std::string> candidatePrivileges;

  // help: the subcommand asked about (empty: the whole tool);
  // completion: the shell (bash or zsh)
  std::string topic;
};

// Reads the arguments after the program name.
Options ParseOptions(const std::vector<std::string>& arguments);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_OPTIONS_H_
