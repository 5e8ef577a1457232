// SPDX-License-Identifier: Apache-2.0
#include "command_help.h"

#include <algorithm>
#include <cstddef>

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// The kind alone says that file names are wanted, so the word list stays empty.
ValueCompletion Files() { return {ValueCompletion::Kind::Files, {}}; }
// For values from a fixed set, such as text and json. The list is taken by value and moved into
// the result.
ValueCompletion Words(std::vector<std::string> words) {
  return {ValueCompletion::Kind::Words, std::move(words)};
}
// For values that cannot be listed beforehand, such as a user name or a regular expression.
ValueCompletion Free() { return {}; }

// An option without a value. The empty argument is what marks it: CommandUsage then prints the
// bare name, with no placeholder after it.
OptionHelp Flag(std::string name, std::string text) {
  return {std::move(name), std::string(), std::move(text), Free(), false};
}
// An option that takes a value, with argument as the placeholder shown in the usage. repeatable
// comes after completion, so a repeatable option with a free value has to pass Free() explicitly,
// as --anonymous does.
OptionHelp Value(std::string name, std::string argument, std::string text,
                 ValueCompletion completion = Free(), bool repeatable = false) {
  return {std::move(name), std::move(argument), std::move(text), std::move(completion), repeatable};
}

// Shared by the subcommands that take a log level, so that their help cannot drift apart.
OptionHelp LogLevel() {
  return Value("--log-level", "N",
               "write the library's log lines of level N and above to standard error "
               "(0 traces, 1 decisions, 3 errors)");
}

// Builds the table behind the usage texts and FindCommand. The order of the push_back calls is the
// order of the table and of the names offered after help. Each entry is copied when pushed, so a
// field set on the local variable afterwards would be lost; a new subcommand has to be pushed
// before the closing loop, or help would not complete its name.
std::vector<CommandHelp> MakeCommands() {
  std::vector<CommandHelp> commands;

  CommandHelp checkMetadata;
  checkMetadata.name = "check-metadata";
  checkMetadata.summary = "load authorization metadata documents and report what each holds";
  checkMetadata.synopsis = {
      "check-metadata [--no-authentication-scheme ID] [--log-level N] FILE..."};
  // Descriptions carry their own line breaks: CommandUsage prints them as they are, without
  // passing them through Wrapped, so the length of their lines has to be kept by hand.
  checkMetadata.description =
      "Loads each FILE on its own into a fresh model and prints every message of the\n"
      "loader as FILE: <message id>: <default text>, then one summary line for the\n"
      "file: the packages, operations, parameter paths and scheme entries it holds.";
  checkMetadata.positional = "FILE...";
  checkMetadata.positionalCompletion = Files();
  // Listed in the order the usage prints them. --help is absent because CommandUsage adds it for
  // every subcommand.
  checkMetadata.options = {
      Value("--no-authentication-scheme", "ID",
            "the scheme id that stands for anonymous access (allowed on operations only)"),
      LogLevel()};
  // Two blanks follow the status digit. With the two that CommandUsage puts in front, the text
  // starts at column 5, which is also the indent of its continuation lines. Wrapped keeps the
  // double blank because it treats the gap as an empty word.
  checkMetadata.exitStatus = {"0  every document loads", "1  a document fails to load",
                              "2  a usage error or a file that cannot be read"};
  commands.push_back(checkMetadata);

  // Without options of its own, the usage of this subcommand lists only --help. RunCheckPrivileges
  // creates no logger, hence no --log-level here.
  CommandHelp checkPrivileges;
  checkPrivileges.name = "check-privileges";
  checkPrivileges.summary = "load user-privilege documents and report what each grants";
  checkPrivileges.synopsis = {"check-privileges FILE..."};
  checkPrivileges.description =
      "Loads each FILE on its own and prints every message of the loader, then one\n"
      "summary line for the file: its objects, distinct users and grants.";
  checkPrivileges.positional = "FILE...";
  checkPrivileges.positionalCompletion = Files();
  checkPrivileges.exitStatus = {"0  every document loads", "1  a document fails to load",
                                "2  a usage error or a file that cannot be read"};
  commands.push_back(checkPrivileges);

  // Everything is given by options, so the positional fields keep their defaults.
  CommandHelp authorize;
  authorize.name = "authorize";
  authorize.summary = "run one call through the authorization filter and print its decision";
  // The first entry gets the program's name in front; entries that start with a blank are its
  // continuations. Their ten blanks are the width of "authorize ", so the options line up under
  // --metadata. The subcommands with four-letter names use five blanks for the same reason.
  authorize.synopsis = {
      "authorize --metadata FILE... --privileges FILE... --operation INTERFACE.METHOD",
      "          [--user NAME] [--input JSON | --input @FILE] [--require-user]",
      "          [--no-authentication-scheme ID] [--anonymous OPERATION]...",
      "          [--detail 0|1] [--explain | --format json] [--log-level N]"};
  // The lone "\n" makes the empty line between the two paragraphs. The input forms listed here
  // describe what ParseInputValue accepts, so a change to one calls for a change to the other.
  authorize.description =
      "Builds the model and the checker from the documents, puts the authorization\n"
      "filter in front of a provider that records what reaches it, and runs one call\n"
      "of --operation. Prints \"allowed\", or \"refused: <error>\" and the error's\n"
      "messages. With --require-user the require-user filter, with the operation's\n"
      "interface requiring a caller, stands in front of the authorization filter.\n"
      "--format json prints the deciding filter's decision record as one JSON\n"
      "document instead: no input value but the objects paths extracted, no secret.\n"
      "\n"
      "Input JSON: object -> structure, array -> list, string -> string, integral\n"
      "number -> integer, other number -> double, true/false -> boolean, null -> unset\n"
      "optional; a one-member object makes the other kinds: {\"$optional\": V},\n"
      "{\"$secret\": \"s\"}, {\"$blob\": \"base64\"}, {\"$void\": null}, {\"$error\": {fields}},\n"
      "{\"$strings\": [...]}, {\"$secrets\": [...]}, {\"$longs\": [...]}, {\"$doubles\": [...]},\n"
      "{\"$booleans\": [...]}, {\"$blobs\": [...]}.";
  // The trailing true on --metadata, --privileges and --anonymous adds "(may be repeated)" to
  // their text. The word lists repeat the choices that the argument placeholders show, so the two
  // have to be changed together.
  authorize.options = {
      Value("--metadata", "FILE", "an authorization metadata document; several load into one model",
            Files(), true),
      Value("--privileges", "FILE", "a user-privilege document; several load into one map", Files(),
            true),
      Value("--operation", "INTERFACE.METHOD", "the operation to call, split at its last \".\""),
      Value("--user", "NAME", "the authenticated caller (none: not authenticated)"),
      Value("--input", "JSON|@FILE", "the call's input as JSON (default {}); @FILE reads it"),
      Flag("--require-user",
           "put the require-user filter, requiring a caller for the interface, in front"),
      Value("--no-authentication-scheme", "ID", "the scheme id that stands for anonymous access"),
      Value("--anonymous", "OPERATION",
            "an operation that allows anonymous access without metadata", Free(), true),
      Value("--detail", "0|1", "the checker's detail level (default 1)", Words({"0", "1"})),
      Flag("--explain",
           "also say where each requirement comes from, what paths reached and what was "
           "missing"),
      Value("--format", "text|json", "the decision as lines (default) or as its JSON record",
            Words({"text", "json"})),
      LogLevel()};
  // Three entries, one for each status: adjacent literals join into one string, and a comma put
  // between them would start a new entry. RunAuthorize returns 0 and 1 itself, while the cases
  // under 2 leave it as exceptions.
  authorize.exitStatus = {"0  the call is allowed", "1  the call is refused",
                          "2  a usage error, a file that cannot be read, a document that does "
                          "not load, or a bad --input"};
  commands.push_back(authorize);

  CommandHelp test;
  test.name = "test";
  test.summary = "run the cases of a cases file and compare the decisions";
  test.synopsis = {
      "test CASES.json [--format text|tap|junit|json] [--run REGEX] [--explain]",
      "     [--coverage] [--coverage-format text|json] [--threshold P] [--log-level N]"};
  // The coverage rules given here describe what Coverage counts as exercised, and the error for an
  // empty suite or selection is the one RunTest throws before it runs a case.
  test.description =
      "Runs every case of CASES.json through the authorization filter (the\n"
      "require-user filter too for a case with \"requireUser\": true) and compares\n"
      "each decision with the case's expectation. A failed case shows the explanation\n"
      "of its decision. A suite without cases, or one where --run matches none, is an\n"
      "error. --coverage reports which operations, parameter paths and required\n"
      "privileges of the metadata the cases exercised: an operation when a case called\n"
      "it, a path when it reached a value, a privilege when a decision checked it.";
  // One file, without "...": RunTest reads only the first of the files given.
  test.positional = "CASES.json";
  test.positionalCompletion = Files();
  // RunTest tests for tap, junit and json and writes text for the rest, so a format added to these
  // words also needs a branch there.
  test.options = {
      Value("--format", "text|tap|junit|json",
            "the report: text (default), TAP version 13, JUnit XML or JSON",
            Words({"text", "tap", "junit", "json"})),
      Value("--run", "REGEX", "run only the cases whose name the regular expression matches"),
      Flag("--explain", "explain every case's decision, not only the failed ones"),
      Flag("--coverage", "report what the cases covered of the metadata"),
      Value("--coverage-format", "text|json",
            "the coverage report's form (default text; implies --coverage)",
            Words({"text", "json"})),
      Value("--threshold", "P",
            "exit with 1 when operations, paths or privileges are covered below P percent "
            "(implies --coverage)"),
      LogLevel()};
  // Status 1 has two causes, which the exit status alone cannot tell apart. Status 2 means that
  // the suite did not run to a result.
  test.exitStatus = {"0  every case passed (and the coverage reached the threshold)",
                     "1  a case failed, or the coverage is below the threshold",
                     "2  a usage error, a file that cannot be read, a document that does not "
                     "load, a bad cases file, or no case to run"};
  commands.push_back(test);

  // Works on the same kind of cases file as test, but compares two sets of documents with each
  // other, not a decision with an expectation.
  CommandHelp diff;
  diff.name = "diff";
  diff.summary = "print the cases whose decision candidate documents change";
  diff.synopsis = {"diff [--metadata FILE]... [--privileges FILE]...",
                   "     [--candidate-metadata FILE]... [--candidate-privileges FILE]...",
                   "     [--format text|json] [--log-level N] CASES.json"};
  diff.description =
      "Runs every case of CASES.json (its expectations are not looked at) through the\n"
      "authorization filter with the enforced documents and, beside them, a candidate\n"
      "state made of the new ones, and prints the cases whose decision (allowed or\n"
      "refused) the candidate changes, with what the candidate finds missing. The\n"
      "enforced documents default to the cases file's, the candidate's to the\n"
      "enforced ones; at least one candidate document must be given.";
  diff.positional = "CASES.json";
  diff.positionalCompletion = Files();
  // The enforced and the candidate documents have separate options, both repeatable, since either
  // side may be made of several files.
  diff.options = {
      Value("--metadata", "FILE", "an enforced metadata document (default: the cases file's)",
            Files(), true),
      Value("--privileges", "FILE", "an enforced privilege document (default: the cases file's)",
            Files(), true),
      Value("--candidate-metadata", "FILE", "a candidate metadata document", Files(), true),
      Value("--candidate-privileges", "FILE", "a candidate privilege document", Files(), true),
      Value("--no-authentication-scheme", "ID", "the scheme id that stands for anonymous access"),
      Value("--anonymous", "OPERATION",
            "an operation that allows anonymous access without metadata", Free(), true),
      Value("--format", "text|json", "the changed cases as lines (default) or as one JSON document",
            Words({"text", "json"})),
      LogLevel()};
  // Status 1 reports a difference, not a failure, as the diff utility does.
  diff.exitStatus = {"0  no decision changes", "1  a decision changes",
                     "2  a usage error, a file that cannot be read, a document that does not "
                     "load, or a bad cases file"};
  commands.push_back(diff);

  // The metadata documents are positional here, unlike in authorize, and only the privilege
  // documents need an option.
  CommandHelp lint;
  lint.name = "lint";
  lint.summary = "report the mistakes in metadata (and privilege) documents";
  lint.synopsis = {"lint METADATA... [--privileges FILE...] [--no-authentication-scheme ID]",
                   "     [--format text|json] [--deny-warnings]"};
  lint.description =
      "Reports the mistakes in metadata documents (and, with --privileges, in\n"
      "user-privilege documents and between the two) that load without a word and\n"
      "change decisions, and what makes a document fail to load, one finding a line:\n"
      "FILE:LINE:COLUMN: severity: id: message (at MEMBER / PATH). The metadata\n"
      "documents are taken in the order a service loads them. A FILE of \"-\" reads\n"
      "standard input.";
  lint.positional = "METADATA...";
  lint.positionalCompletion = Files();
  // --privileges is optional in this subcommand: without it only the metadata is looked at.
  lint.options = {
      Value("--privileges", "FILE",
            "a user-privilege document to check, also against what the metadata requires", Files(),
            true),
      Value("--no-authentication-scheme", "ID", "the scheme id that marks public operations"),
      Value("--format", "text|json", "the findings as lines (default) or as one JSON document",
            Words({"text", "json"})),
      Flag("--deny-warnings", "exit with 1 on warnings too")};
  // Warnings leave the status at 0 unless --deny-warnings is given, which moves them to the same
  // status as errors.
  lint.exitStatus = {"0  no error (and no warning with --deny-warnings)",
                     "1  an error, or a warning with --deny-warnings",
                     "2  a usage error or a file that cannot be read"};
  commands.push_back(lint);

  // The one subcommand in this table that can rewrite its input files, and only with --write.
  CommandHelp fmt;
  fmt.name = "fmt";
  fmt.summary = "write documents in the canonical layout";
  fmt.synopsis = {"fmt FILE... [--write | --check | --diff]"};
  fmt.description =
      "Writes each metadata or user-privilege document in the canonical layout,\n"
      "keeping member order, repeated members, texts and numbers as written, and\n"
      "checks that the result loads to the same model. Without an option it prints\n"
      "the formatted documents. A FILE of \"-\" reads standard input.";
  fmt.positional = "FILE...";
  fmt.positionalCompletion = Files();
  // Three flags that the synopsis shows as alternatives by putting "|" between them; the table
  // itself has no field that says they exclude one another.
  fmt.options = {Flag("--write", "rewrite the files that are not formatted"),
                 Flag("--check", "name the files that are not formatted"),
                 Flag("--diff", "show the changes as a unified diff")};
  fmt.exitStatus = {"0  every document is formatted (or was written)",
                    "1  a document is not formatted (--check) or cannot be formatted",
                    "2  a usage error or a file that cannot be read"};
  commands.push_back(fmt);

  // Its positional completion is left unset here, because the names it needs include subcommands
  // pushed later; the loop at the end fills it in.
  CommandHelp help;
  help.name = "help";
  help.summary = "print the usage of the tool or of one subcommand";
  help.synopsis = {"help [SUBCOMMAND]"};
  help.description =
      "Without SUBCOMMAND prints the usage of the whole tool; with one prints that\n"
      "subcommand's usage, options and exit status, as SUBCOMMAND --help does.";
  help.positional = "SUBCOMMAND";
  help.exitStatus = {"0  the usage is printed", "2  an unknown subcommand"};
  commands.push_back(help);

  CommandHelp completion;
  completion.name = "completion";
  completion.summary = "print a shell completion script (bash or zsh)";
  completion.synopsis = {"completion bash|zsh"};
  // The quotes around the zsh path are escaped for C++ only; the user sees them plain and can copy
  // the command as printed.
  completion.description =
      "Prints a script that completes the subcommands, options and their values.\n"
      "bash: source <(zeto-authz completion bash), for example in ~/.bashrc.\n"
      "zsh:  zeto-authz completion zsh > \"${fpath[1]}/_zeto-authz\", or\n"
      "      source <(zeto-authz completion zsh) after compinit.";
  completion.positional = "bash|zsh";
  // The same two names as in the positional text and the synopsis; a further shell has to be added
  // to all three.
  completion.positionalCompletion = Words({"bash", "zsh"});
  completion.exitStatus = {"0  the script is printed", "2  a usage error"};
  commands.push_back(completion);

  // help completes with the names of all subcommands.
  for (CommandHelp& command : commands) {
    // Runs after the last push_back, so the list is complete and the references into the vector
    // stay valid. The inner loop does not skip help itself, so all nine names are offered, "help"
    // among them.
    if (command.name != "help") continue;
    command.positionalCompletion.kind = ValueCompletion::Kind::Words;
    for (const CommandHelp& other : commands)
      command.positionalCompletion.words.push_back(other.name);
  }
  return commands;
}

// `lead` and `text`, broken at blanks so that no line is longer than
// kColumns; continuation lines are indented by `indent`.
std::string Wrapped(const std::string& lead, const std::string& text, std::size_t indent) {
  // The limit is inclusive: a line of 96 characters still takes a word of 3, since 96 + 1 + 3 is
  // 100, while a word of 4 starts a new line. A word is never split, even when it alone is longer
  // than the limit.
  constexpr std::size_t kColumns = 100;
  std::string result;
  std::string line = lead;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // True while the line holds nothing but its lead or indent, so that no blank is put before the
    // first word; the lead already ends where the text should begin.
    const bool first = line.size() == lead.size() || line.size() == indent;
    if (!first && line.size() + 1 + word.size() > kColumns) {
      result += line + "\n";
      line = std::string(indent, ' ') + word;
    } else {
      line += (first ? "" : " ") + word;
    }
    // Steps over the blank. After the last word end is text.size(), so start passes it and the
    // loop ends.
    start = end + 1;
  }
  // The line in progress has not been added yet. For an empty text it is just the lead, so the
  // result still ends in a line break.
  return result + line + "\n";
}

}  // namespace

const std::vector<CommandHelp>& Commands() {
  // Built at the first call and kept until the program ends, so references and pointers into the
  // table stay valid. The language makes this initialization happen once even when threads race
  // for it.
  static const std::vector<CommandHelp> commands = MakeCommands();
  return commands;
}

// Exact, case-sensitive match. The pointer refers into the table and must not be deleted; null
// means there is no such subcommand, and callers have to check for it.
const CommandHelp* FindCommand(const std::string& name) {
  for (const CommandHelp& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::string CommandUsage(const CommandHelp& command) {
  std::string text = "Usage:\n";
  for (const std::string& line : command.synopsis) {
    // A continuation line starts with blanks and lines up under the first.
    text += (!line.empty() && line[0] == ' ' ? "             " : "  zeto-authz ") + line + "\n";
  }
  text += "\n" + command.description + "\n";

  // The rows are collected before anything is printed, because the column of the texts depends on
  // the widest left side, --help included.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const OptionHelp& option : command.options) {
    std::string left = option.name + (option.argument.empty() ? "" : " " + option.argument);
    rows.emplace_back(left, option.text + (option.repeatable ? " (may be repeated)" : ""));
  }
  rows.emplace_back("--help", "print this help");
  // For fmt the widest name is "--write" with 7 characters. "--diff" then gets 7 - 6 + 2 = 3
  // blanks, and with the two in front its text starts at column 11, which is width + 4, the indent
  // of its continuation lines.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  text += "\nOptions (--name=value works too):\n";
  for (const auto& row : rows) {
    text += Wrapped("  " + row.first + std::string(width - row.first.size() + 2, ' '), row.second,
                    width + 4);
  }
  text += "\nExit status:\n";
  for (const std::string& line : command.exitStatus) text += Wrapped("  ", line, 5);
  return text;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
