// SPDX-License-Identifier: Apache-2.0
// zeto-authz: checks authorization metadata and privilege documents, and the
// decisions that calls get from them, with the library's own loaders,
// checker and authorization filter.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "authz/version.h"
#include "command_help.h"
#include "commands.h"
#include "completion.h"
#include "options.h"
#include "tool_error.h"
#include "usage.h"

namespace {

using namespace Zeto::Authz::Tool;

// Maps a command line to an exit status: the arguments are parsed completely before anything runs,
// then one subcommand writes its report to standard output. Help, completion and version text is
// answered here, and the other subcommands return their own status. Errors travel up as exceptions
// to the entry point, which prints them on standard error and exits with the error status.
int Run(const std::vector<std::string>& arguments) {
  const Options options = ParseOptions(arguments);
  switch (options.subcommand) {
    case Subcommand::Help:
      // A null result, as for a topic that names no command, falls back to the usage of the whole
      // tool.
      if (const CommandHelp* command = FindCommand(options.topic)) {
        std::cout << CommandUsage(*command);
      } else {
        std::cout << kUsage;
      }
      return 0;
    case Subcommand::Completion:
      std::cout << (options.topic == "zsh" ? ZshCompletion() : BashCompletion());
      return 0;
    case Subcommand::Version:
      std::cout << "zeto-authz " << Zeto::Authz::Version() << "\n";
      return 0;
    case Subcommand::CheckMetadata:
      return RunCheckMetadata(options, std::cout);
    case Subcommand::CheckPrivileges:
      return RunCheckPrivileges(options, std::cout);
    case Subcommand::Authorize:
      return RunAuthorize(options, std::cout);
    case Subcommand::Test:
      return RunTest(options, std::cout);
    case Subcommand::Diff:
      return RunDiff(options, std::cout);
    case Subcommand::Lint:
      return RunLint(options, std::cout);
    case Subcommand::Fmt:
      return RunFmt(options, std::cout);
  }
  return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    const int status = Run(arguments);
    // Output is buffered, so a failed write may show only at the flush. Without this check before
    // the return, a full disk could still end in a success status.
    std::cout.flush();
    if (std::cout) return status;
    std::cerr << "zeto-authz: cannot write to standard output\n";
  } catch (const UsageError& error) {
    // The handlers go from the most specific type to the most general, as the first match wins.
    // Flushing first puts output already produced ahead of the message.
    std::cout.flush();
    std::cerr << "zeto-authz: " << error.what() << " (see zeto-authz --help)\n";
  } catch (const ToolError& error) {
    std::cout.flush();
    std::cerr << "zeto-authz: " << error.what() << "\n";
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "zeto-authz: internal error: " << error.what() << "\n";
  }
  return kExitError;
}
