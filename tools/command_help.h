// SPDX-License-Identifier: Apache-2.0
// What each subcommand takes and does, as data: `help SUBCOMMAND` and
// `SUBCOMMAND --help` print it, and the shell completion scripts are made
// from it, so that the two cannot tell different stories.
#ifndef TOOLS_COMMAND_HELP_H_
#define TOOLS_COMMAND_HELP_H_

#include <string>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Tool {

// How a shell completes a value: not at all, with file names, or with one
// of a fixed list of words.
struct ValueCompletion {
  enum class Kind { None, Files, Words };
  Kind kind = Kind::None;
  std::vector<std::string> words;
};

struct OptionHelp {
  std::string name;      // "--format"
  std::string argument;  // "text|tap|junit|json"; empty for an option without a value
  std::string text;      // one line
  ValueCompletion completion;
  bool repeatable = false;
};

struct CommandHelp {
  std::string name;                   // "test"
  std::string summary;                // one line, for the overview
  std::vector<std::string> synopsis;  // the usage lines after "zeto-authz "
  std::string description;            // a paragraph, lines already broken
  std::string positional;             // "CASES.json"; empty when none
  ValueCompletion positionalCompletion;
  std::vector<OptionHelp> options;
  std::vector<std::string> exitStatus;  // "0  every case passed", ...
};

// Every subcommand, in the order of the overview.
const std::vector<CommandHelp>& Commands();

// The subcommand called `name`, or null.
const CommandHelp* FindCommand(const std::string& name);

// The text that `help NAME` and `NAME --help` print.
std::string CommandUsage(const CommandHelp& command);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_COMMAND_HELP_H_
