// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <cstddef>
#include <cstdlib>

#include "printable.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Reads the argument list into an options record in one left-to-right pass. The first argument
// fixes the subcommand, which decides the options and positional arguments accepted after it; once
// all are read, a last check looks for what is required or contradictory. The name table here
// serves both to recognize subcommands and to word error messages. The first problem found throws,
// so a caller gets either a complete record or an exception.
const char* NameOf(Subcommand subcommand) {
  switch (subcommand) {
    case Subcommand::Completion:
      return "completion";
    case Subcommand::CheckMetadata:
      return "check-metadata";
    case Subcommand::CheckPrivileges:
      return "check-privileges";
    case Subcommand::Authorize:
      return "authorize";
    case Subcommand::Test:
      return "test";
    case Subcommand::Lint:
      return "lint";
    case Subcommand::Fmt:
      return "fmt";
    case Subcommand::Diff:
      return "diff";
    case Subcommand::Help:
      return "--help";
    case Subcommand::Version:
      return "--version";
  }
  return "";
}

// The subcommand that `name` names; false for anything else.
bool SubcommandNamed(const std::string& name, Subcommand& subcommand) {
  // Help and Version are left out, so their dashed names do not count as subcommands: "help
  // --version" is refused. A new subcommand has to be added to this list as well as to NameOf, or
  // it cannot be typed.
  for (const Subcommand candidate : {Subcommand::CheckMetadata, Subcommand::CheckPrivileges,
                                     Subcommand::Authorize, Subcommand::Test, Subcommand::Diff,
                                     Subcommand::Lint, Subcommand::Fmt, Subcommand::Completion}) {
    if (name == NameOf(candidate)) {
      subcommand = candidate;
      return true;
    }
  }
  return false;
}

// A percentage: decimal digits with at most one ".", from 0 to 100.
bool ReadPercent(const std::string& text, double& percent) {
  // A dot needs a digit on both sides: "0.5" passes, ".5" and "5." do not.
  if (text.empty() || text.size() > 12 || text.front() == '.' || text.back() == '.') return false;
  bool dot = false;
  for (const char c : text) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c < '0' || c > '9') {
      // A second dot also ends here, as it is not a digit.
      return false;
    }
  }
  // Only digits and one dot are left by now, so strtod never sees a sign, an exponent, "inf" or
  // "nan".
  percent = std::strtod(text.c_str(), nullptr);
  return percent >= 0 && percent <= 100;
}

// A small non-negative number written in decimal digits only.
bool ReadLevel(const std::string& text, int& level) {
  // Three digits cap the result at 999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 3) return false;
  level = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    // "120" goes 1, 12, 120. On a bad character the level keeps what was read so far, so callers
    // must not use it after a false result.
    level = level * 10 + (c - '0');
  }
  return true;
}

// Holds the state of one parse and is meant to run once. ReadRest stores the current option in
// name_, hasInlineValue_ and inlineValue_ before calling Option, and the helpers below read them
// from there. It keeps references to the arguments and the options, so both must outlive it.
class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, Options& options)
      : arguments_(arguments), options_(options) {}

  void Run() {
    if (arguments_.empty()) throw UsageError("no subcommand given");
    const std::string& first = arguments_[0];
    // Whatever follows a leading --help is ignored, unlike after --version, where it is an error.
    if (first == "--help" || first == "-h") {
      options_.subcommand = Subcommand::Help;
      return;
    }
    if (first == "--version") {
      if (arguments_.size() > 1) throw UsageError("--version takes no further arguments");
      options_.subcommand = Subcommand::Version;
      return;
    }
    if (first == "help") {
      ReadHelp();
      return;
    }
    if (SubcommandNamed(first, options_.subcommand)) {
      // read below
    } else if (!first.empty() && first[0] == '-') {
      throw UsageError("unknown option '" + OptionName(first) + "' before the subcommand");
    } else {
      throw UsageError("unknown subcommand '" + Printable(first) + "'");
    }
    ReadRest();
    CheckComplete();
  }

 private:
  // The option's name without any "=value", which may hold anything.
  static std::string OptionName(const std::string& argument) {
    // Without a "=" the find gives npos, and substr then takes the whole argument.
    return Printable(argument.substr(0, argument.find('=')));
  }

  // help [SUBCOMMAND]
  void ReadHelp() {
    options_.subcommand = Subcommand::Help;
    if (arguments_.size() > 2) throw UsageError("help takes at most one SUBCOMMAND");
    if (arguments_.size() == 1) return;
    Subcommand topic = Subcommand::Help;
    if (arguments_[1] == "--help" || arguments_[1] == "-h") {
      options_.topic = "help";
      return;
    }
    // The local topic only receives the lookup's result; what gets stored is the name as text,
    // which the help output searches by.
    if (arguments_[1] != "help" && !SubcommandNamed(arguments_[1], topic)) {
      throw UsageError("help: unknown subcommand '" + Printable(arguments_[1]) + "'");
    }
    options_.topic = arguments_[1];
  }

  void ReadRest() {
    bool onlyFiles = false;
    for (index_ = 1; index_ < arguments_.size(); ++index_) {
      const std::string& argument = arguments_[index_];
      // An empty argument and a lone "-" count as positional, and after "--" so does everything
      // else, which lets a file name begin with a dash.
      if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
        Positional(argument);
        continue;
      }
      if (argument == "--") {
        onlyFiles = true;
        continue;
      }
      if (argument == "--help" || argument == "-h") {
        // Reading goes on after --help, so "lint --help --bogus" still fails on the unknown
        // option. The option rules keep working because subcommand() looks at the first argument,
        // not at the field overwritten here.
        options_.subcommand = Subcommand::Help;
        options_.topic = NameOf(subcommand());
        help_ = true;
        continue;
      }
      const std::size_t equals = argument.find('=');
      // Only the first "=" splits, so a value may contain more of them. "--user=" gives an inline
      // value that is empty, which differs from having none: the next argument is then not
      // consumed.
      name_ = argument.substr(0, equals);
      hasInlineValue_ = equals != std::string::npos;
      inlineValue_ = hasInlineValue_ ? argument.substr(equals + 1) : std::string();
      Option();
    }
  }

  void Option() {
    // Each branch tests the name together with the subcommand, so an option of another subcommand
    // falls through to the unknown-option error. That is why --format appears several times: the
    // accepted values, and for lint the field too, depend on the subcommand.
    const Subcommand sub = subcommand();
    const bool authorize = sub == Subcommand::Authorize;
    const bool test = sub == Subcommand::Test;
    const bool diff = sub == Subcommand::Diff;
    if (name_ == "--metadata" && (authorize || diff)) {
      options_.metadata.push_back(Value());
    } else if (name_ == "--privileges" && (authorize || diff || sub == Subcommand::Lint)) {
      options_.privileges.push_back(Value());
    } else if (name_ == "--candidate-metadata" && diff) {
      options_.candidateMetadata.push_back(Value());
    } else if (name_ == "--candidate-privileges" && diff) {
      options_.candidatePrivileges.push_back(Value());
    } else if (name_ == "--format" && (authorize || diff)) {
      Once(seenFormat_);
      options_.format = Value();
      if (options_.format != "text" && options_.format != "json") {
        throw UsageError("--format takes text or json");
      }
    } else if (sub == Subcommand::Lint && (name_ == "--format" || name_ == "--deny-warnings")) {
      LintOption();
    } else if (sub == Subcommand::Fmt &&
               (name_ == "--write" || name_ == "--check" || name_ == "--diff")) {
      FmtOption();
    } else if (name_ == "--operation" && authorize) {
      Once(seenOperation_);
      options_.operation = Value();
    } else if (name_ == "--user" && authorize) {
      // The has-flag doubles as the seen-marker for Once and lets later code tell an empty user
      // from no user at all.
      Once(options_.hasUser);
      options_.user = Value();
    } else if (name_ == "--input" && authorize) {
      Once(options_.hasInput);
      options_.input = Value();
    } else if (name_ == "--anonymous" && (authorize || diff)) {
      options_.anonymousOperations.push_back(Value());
    } else if (name_ == "--detail" && authorize) {
      Once(seenDetail_);
      const std::string value = Value();
      if (value != "0" && value != "1") throw UsageError("--detail takes 0 or 1");
      options_.detail = value == "1" ? 1 : 0;
    } else if (name_ == "--explain" && (authorize || test)) {
      Flag(options_.explain);
    } else if (name_ == "--require-user" && authorize) {
      Flag(options_.requireUser);
    } else if (name_ == "--format" && test) {
      Once(seenFormat_);
      options_.format = Value();
      if (options_.format != "text" && options_.format != "tap" && options_.format != "junit" &&
          options_.format != "json") {
        throw UsageError("--format takes text, tap, junit or json");
      }
    } else if (name_ == "--coverage" && test) {
      Flag(options_.coverage);
    } else if (name_ == "--coverage-format" && test) {
      Once(seenCoverageFormat_);
      options_.coverageFormat = Value();
      if (options_.coverageFormat != "text" && options_.coverageFormat != "json") {
        throw UsageError("--coverage-format takes text or json");
      }
      options_.coverage = true;
    } else if (name_ == "--threshold" && test) {
      Once(options_.hasThreshold);
      if (!ReadPercent(Value(), options_.threshold)) {
        throw UsageError("--threshold takes a percentage from 0 to 100");
      }
      options_.coverage = true;
    } else if (name_ == "--run" && test) {
      Once(options_.hasRun);
      options_.run = Value();
    } else if (name_ == "--no-authentication-scheme" &&
               (authorize || diff || sub == Subcommand::CheckMetadata || sub == Subcommand::Lint)) {
      Once(options_.hasNoAuthenticationScheme);
      options_.noAuthenticationScheme = Value();
    } else if (name_ == "--log-level" && sub != Subcommand::CheckPrivileges &&
               sub != Subcommand::Lint && sub != Subcommand::Fmt && sub != Subcommand::Completion) {
      // No separate marker is needed: the level starts at -1 and ReadLevel never yields a negative
      // number, so 0 or more means it was already given. Once sets only this local copy.
      bool seen = options_.logLevel >= 0;
      Once(seen);
      if (!ReadLevel(Value(), options_.logLevel)) {
        throw UsageError("--log-level takes a level number (0 to 999)");
      }
    } else {
      throw UsageError("unknown option '" + Printable(name_) + "' for " + NameOf(sub));
    }
  }

  void LintOption() {
    if (name_ == "--deny-warnings") {
      if (hasInlineValue_) throw UsageError("--deny-warnings takes no value");
      options_.denyWarnings = true;
      return;
    }
    Once(seenFormat_);
    const std::string value = Value();
    if (value != "text" && value != "json") throw UsageError("--format takes text or json");
    // Lint records its format as a flag and leaves options_.format at its default.
    options_.jsonFormat = value == "json";
  }

  void FmtOption() {
    if (hasInlineValue_) throw UsageError(Printable(name_) + " takes no value");
    // One marker covers all three modes, so repeating the same mode is refused just like mixing
    // two.
    if (seenFmtMode_) throw UsageError("fmt takes one of --write, --check and --diff");
    seenFmtMode_ = true;
    options_.fmtMode = name_ == "--write"   ? FmtMode::Write
                       : name_ == "--check" ? FmtMode::Check
                                            : FmtMode::Diff;
  }

  // The subcommand named on the command line (even after a --help).
  Subcommand subcommand() const {
    // The initial value is only a placeholder: Run has already matched the first argument before
    // any caller gets here, so the lookup succeeds.
    Subcommand sub = Subcommand::Test;
    SubcommandNamed(arguments_[0], sub);
    return sub;
  }

  // An option that takes no value.
  void Flag(bool& flag) {
    // Unlike options guarded by Once, a flag may be repeated without an error.
    if (hasInlineValue_) throw UsageError(Printable(name_) + " takes no value");
    flag = true;
  }

  void Once(bool& seen) {
    if (seen) throw UsageError(Printable(name_) + " given twice");
    seen = true;
  }

  // The option's value: after "=", or the next argument.
  std::string Value() {
    if (hasInlineValue_) return inlineValue_;
    if (index_ + 1 >= arguments_.size()) throw UsageError(Printable(name_) + " needs a value");
    // Moving index_ on makes the loop in ReadRest skip the value. The next argument is taken
    // whatever it looks like, so "--user --detail" sets the user to "--detail".
    return arguments_[++index_];
  }

  void Positional(const std::string& argument) {
    const Subcommand sub = subcommand();
    if (sub == Subcommand::Authorize) {
      // The argument is not quoted: it may be an --input that lost its option.
      throw UsageError("authorize takes no file arguments (argument " + std::to_string(index_ + 1) +
                       "); use --metadata, --privileges, --input");
    }
    if ((sub == Subcommand::Test || sub == Subcommand::Diff) && !options_.files.empty()) {
      throw UsageError(std::string(NameOf(sub)) + " takes one cases file");
    }
    if (sub == Subcommand::Completion) {
      // After --help the topic already holds "completion"; a shell name must neither replace it
      // nor be counted as a second one.
      if (help_) return;
      if (!options_.topic.empty()) throw UsageError("completion takes one shell name");
      if (argument != "bash" && argument != "zsh") {
        throw UsageError("completion takes bash or zsh");
      }
      options_.topic = argument;
      return;
    }
    options_.files.push_back(argument);
  }

  void CheckComplete() {
    // A request for help is valid without the required arguments, as in "test --help".
    if (help_) return;
    switch (subcommand()) {
      case Subcommand::CheckMetadata:
      case Subcommand::CheckPrivileges:
        if (options_.files.empty()) {
          throw UsageError(std::string(NameOf(subcommand())) + " needs at least one FILE");
        }
        break;
      case Subcommand::Test:
        if (options_.files.empty()) throw UsageError("test needs a CASES.json file");
        break;
      case Subcommand::Lint:
        if (options_.files.empty()) throw UsageError("lint needs at least one METADATA file");
        break;
      case Subcommand::Fmt:
        if (options_.files.empty()) throw UsageError("fmt needs at least one FILE");
        break;
      case Subcommand::Completion:
        if (options_.topic.empty()) throw UsageError("completion needs a shell: bash or zsh");
        break;
      case Subcommand::Authorize:
        if (options_.metadata.empty()) throw UsageError("authorize needs --metadata FILE");
        if (options_.privileges.empty()) throw UsageError("authorize needs --privileges FILE");
        if (!seenOperation_) throw UsageError("authorize needs --operation INTERFACE.METHOD");
        // Checked at the end because the two options may come in either order.
        if (options_.explain && options_.format == "json") {
          throw UsageError("--explain writes text: it does not go with --format json");
        }
        break;
      case Subcommand::Diff:
        if (options_.files.empty()) throw UsageError("diff needs a CASES.json file");
        // One candidate list is enough; either may stay empty.
        if (options_.candidateMetadata.empty() && options_.candidatePrivileges.empty()) {
          throw UsageError("diff needs --candidate-metadata FILE or --candidate-privileges FILE");
        }
        break;
      default:
        break;
    }
  }

  const std::vector<std::string>& arguments_;
  Options& options_;
  // Position in arguments_, shared by the loop in ReadRest and by Value, which advances it past a
  // separate value.
  std::size_t index_ = 0;
  std::string name_;
  bool hasInlineValue_ = false;
  std::string inlineValue_;
  bool seenOperation_ = false;
  bool seenDetail_ = false;
  bool seenFormat_ = false;
  bool seenCoverageFormat_ = false;
  bool seenFmtMode_ = false;
  bool help_ = false;
};

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  Parser(arguments, options).Run();
  return options;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
