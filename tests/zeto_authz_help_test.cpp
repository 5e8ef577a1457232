// SPDX-License-Identifier: Apache-2.0
// Tests of `zeto-authz help [SUBCOMMAND]`, `SUBCOMMAND --help` and the shell
// completion scripts of `zeto-authz completion bash|zsh`.
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace {

using namespace ZetoCliTest;

// Checks the program's help texts and completion scripts by using them. The names listed here
// drive two loops: one compares the forms of asking for help, the other reads options out of the
// help and passes them back to the program. The bash tests first save the generated script in the
// test directory, then Complete() sources it and calls its function as the shell would. A name
// added here must have its own help page, a line in the general help and, unless excepted below,
// at least one option.
const std::vector<std::string> kSubcommands = {
    "check-metadata", "check-privileges", "authorize", "test", "lint", "fmt", "help", "completion"};

class HelpTest : public CliTest {};

TEST_F(HelpTest, EachSubcommandHasItsOwnUsage) {
  const ProgramRun overview = Tool({"--help"});
  EXPECT_EQ(0, overview.status);
  EXPECT_EQ(overview.out, Tool({"help"}).out);
  for (const std::string& name : kSubcommands) {
    SCOPED_TRACE(name);
    const ProgramRun help = Tool({"help", name});
    EXPECT_EQ(0, help.status) << help.err;
    EXPECT_EQ("", help.err);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(0u, help.out.rfind("Usage:\n  zeto-authz " + name, 0)) << help.out;
    EXPECT_NE(std::string::npos, help.out.find("\nOptions (--name=value works too):\n"));
    EXPECT_NE(std::string::npos, help.out.find("\nExit status:\n  0  "));
    EXPECT_NE(overview.out, help.out);
    // The space after the name keeps a longer name with the same beginning from matching.
    EXPECT_NE(std::string::npos, overview.out.find("\n  " + name + " ")) << "not in the overview";
    for (const std::string& line : help.OutLines()) EXPECT_LE(line.size(), 100u) << line;
    // SUBCOMMAND --help says the same, wherever --help stands.
    if (name != "help") {
      EXPECT_EQ(help.out, Tool({name, "--help"}).out);
    }
  }
  // This test creates no cases.json, so equal output shows that --help wins before a case file is
  // opened.
  EXPECT_EQ(Tool({"help", "test"}).out, Tool({"test", "cases.json", "--coverage", "--help"}).out);
  const std::string test = Tool({"help", "test"}).out;
  // The space after "--coverage" is needed: without it the entry would also be satisfied by
  // --coverage-format.
  for (const char* option : {"--format text|tap|junit|json", "--run REGEX", "--coverage ",
                             "--coverage-format text|json", "--threshold P", "--explain"}) {
    EXPECT_NE(std::string::npos, test.find(std::string("\n  ") + option)) << option;
  }
  EXPECT_NE(std::string::npos, Tool({"help", "authorize"}).out.find("\n  --require-user "));

  ExpectError(Tool({"help", "deploy"}), "help: unknown subcommand 'deploy'");
  ExpectError(Tool({"help", "test", "authorize"}), "help takes at most one SUBCOMMAND");
}

// Every option that a subcommand's help lists is one that the subcommand
// takes: given before --help, with a value its help names, it is no usage
// error.
TEST_F(HelpTest, EveryOptionInTheHelpIsAccepted) {
  for (const std::string& name : kSubcommands) {
    SCOPED_TRACE(name);
    std::size_t options = 0;
    for (const std::string& line : Tool({"help", name}).OutLines()) {
      // Option entries are indented by exactly two spaces; headings and deeper continuation lines
      // are passed over.
      if (line.rfind("  --", 0) != 0) continue;
      const std::size_t end = line.find(' ', 2);
      const std::string option = line.substr(2, end - 2);
      if (option == "--help") continue;
      // The argument runs from after the option to the next double space. In "  --format text|tap
      // words", end is 10, the option is "--format" and the argument "text|tap".
      std::string argument = line.substr(end + 1, line.find("  ", end + 1) - end - 1);
      // An option without an argument that is followed by just two spaces leaves its description
      // here, starting with a space; it is dropped so that no value is passed.
      if (argument.empty() || argument[0] == ' ') argument.clear();
      // A value from the choices it names ("text|tap"), else a number.
      std::string value = argument.substr(0, argument.find('|'));
      // "text|tap" gives "text", while placeholders such as REGEX or P give "1", which works as a
      // pattern and as a number. The cast is needed because islower is undefined for negative char
      // values.
      if (value.empty() || !std::islower(static_cast<unsigned char>(value[0]))) value = "1";
      std::vector<std::string> arguments = {name, option};
      if (!argument.empty()) arguments.push_back(value);
      arguments.push_back("--help");
      const ProgramRun run = Tool(arguments);
      EXPECT_EQ(0, run.status) << option << " " << value << ": " << run.err;
      ++options;
    }
    // Works in both directions: these three must list no option besides --help, and the others at
    // least one, so a change in the help's layout cannot silently empty the loop.
    EXPECT_EQ(name == "help" || name == "completion" || name == "check-privileges", options == 0);
  }
}

// Runs the bash completion function for the words of a command line whose
// last word is being completed; returns the candidates.
class CompletionTest : public CliTest {
 protected:
  // The caller must have saved the script as zeto-authz.bash in dir_, and words must not be empty,
  // since its size minus one becomes COMP_CWORD. For {"zeto-authz", "c"} that index is 1.
  Lines Complete(const std::vector<std::string>& words) const {
    std::string array;
    // Single quotes keep an empty word as an array element of its own; a word that contains a
    // single quote would break the script.
    for (const std::string& word : words) array += " '" + word + "'";
    // The cd comes first so that file names complete from the test directory.
    const std::string script = "cd '" + dir_.string() + "'\nsource '" +
                               (dir_ / "zeto-authz.bash").string() + "'\nCOMP_WORDS=(" + array +
                               ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
                               "\n_zeto_authz\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const ProgramRun run = RunProgram("bash", {"-c", script}, dir_);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    Lines lines = run.OutLines();
    // printf prints one empty line for an empty COMPREPLY, which has to count as no candidates.
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
  }
};

TEST_F(CompletionTest, BashCompletesSubcommandsOptionsAndValues) {
  if (!ProgramFound("bash")) GTEST_SKIP() << "bash is not installed";
  const ProgramRun script = Tool({"completion", "bash"});
  ASSERT_EQ(0, script.status) << script.err;
  File("zeto-authz.bash", script.out);
  // bash -n parses the script without running it, so a syntax error shows up here and not as odd
  // candidates below.
  EXPECT_EQ(0, RunProgram("bash", {"-n", (dir_ / "zeto-authz.bash").string()}, dir_).status);

  File("cases.json", "{}");
  // Candidates are compared in order. The row with "=" is there because bash by default splits
  // --format=j into three words at the equals sign.
  const struct {
    std::vector<std::string> words;
    Lines candidates;
  } cases[] = {
      {{"zeto-authz", "c"}, {"check-metadata", "check-privileges", "completion"}},
      {{"zeto-authz", "te"}, {"test"}},
      {{"zeto-authz", "test", "--cov"}, {"--coverage", "--coverage-format"}},
      {{"zeto-authz", "test", "--format", ""}, {"text", "tap", "junit", "json"}},
      {{"zeto-authz", "test", "--format", "=", "j"}, {"junit", "json"}},
      {{"zeto-authz", "test", "--threshold", ""}, {}},
      {{"zeto-authz", "test", "cas"}, {"cases.json"}},
      {{"zeto-authz", "authorize", "--detail", ""}, {"0", "1"}},
      {{"zeto-authz", "authorize", "--metadata", "ca"}, {"cases.json"}},
      {{"zeto-authz", "authorize", "--req"}, {"--require-user"}},
      {{"zeto-authz", "completion", ""}, {"bash", "zsh"}},
      {{"zeto-authz", "help", "check-"}, {"check-metadata", "check-privileges"}},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += word + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(c.candidates, Complete(c.words));
  }
}

TEST_F(CompletionTest, ZshScriptDefinesTheCompletion) {
  const ProgramRun script = Tool({"completion", "zsh"});
  ASSERT_EQ(0, script.status) << script.err;
  // zsh's completion system looks for the #compdef tag on the first line of the file.
  EXPECT_EQ(0u, script.out.rfind("#compdef zeto-authz\n", 0));
  EXPECT_NE(std::string::npos, script.out.find("'--format=[the report: text (default), TAP version "
                                               "13, JUnit XML or JSON]:text|tap|junit|json:(text "
                                               "tap junit json)'"))
      << script.out;
  // The leading asterisk tells _arguments that the option may be repeated.
  EXPECT_NE(std::string::npos, script.out.find("'*--metadata=["));
  const std::string file = File("_zeto-authz", script.out);
  // Skipping this late keeps the text checks above running on machines without zsh.
  if (!ProgramFound("zsh")) GTEST_SKIP() << "zsh is not installed: its syntax check is skipped";
  const ProgramRun check = RunProgram("zsh", {"-n", file}, dir_);
  EXPECT_EQ(0, check.status) << check.err;
}

TEST_F(CompletionTest, CompletionNeedsAKnownShell) {
  ExpectError(Tool({"completion"}), "completion needs a shell: bash or zsh");
  ExpectError(Tool({"completion", "fish"}), "completion takes bash or zsh");
  ExpectError(Tool({"completion", "bash", "zsh"}), "completion takes one shell name");
}

}  // namespace
