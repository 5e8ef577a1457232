// SPDX-License-Identifier: Apache-2.0
#include "completion.h"

#include <vector>

#include "command_help.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Turns the table that Commands() returns into a bash and a zsh script, each built as one string
// from front to back. Both builders walk the table twice: first for the list of subcommands, then
// for a case branch per subcommand with its options and positional argument. BashValue and
// ZshAction translate a ValueCompletion into the code its shell runs for a value. Completion words
// go into that code unescaped and joined by spaces, so they must hold no spaces or shell
// metacharacters.
std::string JoinWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// A bash statement that fills COMPREPLY for `completion`.
std::string BashValue(const ValueCompletion& completion) {
  // The result has to stay a single statement, because BashCompletion appends "; return ;;" to it
  // in an option's branch. The words text and json become compgen -W "text json", which keeps
  // those that start with $cur.
  switch (completion.kind) {
    case ValueCompletion::Kind::Files:
      return "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")";
    case ValueCompletion::Kind::Words:
      return "mapfile -t COMPREPLY < <(compgen -W \"" + JoinWords(completion.words) +
             "\" -- \"$cur\")";
    case ValueCompletion::Kind::None:
      break;
  }
  return "COMPREPLY=()";
}

// `text` inside a zsh single-quoted word: an _arguments description in
// brackets, or (with `colons`) a message between colons.
std::string ZshText(const std::string& text, bool colons = false) {
  std::string result;
  for (const char c : text) {
    if (c == '\'') {
      // A quote cannot stand inside a single-quoted word, so the word is closed, an escaped quote
      // added and the word reopened: it's becomes it'\''s.
      result += "'\\''";
    } else if (c == '[') {
      // Brackets delimit the description in an _arguments spec, so those in the text turn into
      // parentheses.
      result += '(';
    } else if (c == ']') {
      result += ')';
    } else if (c == ':' && colons) {
      result += "\\:";
    } else {
      result += c;
    }
  }
  return result;
}

std::string ZshAction(const ValueCompletion& completion) {
  switch (completion.kind) {
    case ValueCompletion::Kind::Files:
      return "_files";
    case ValueCompletion::Kind::Words:
      return "(" + JoinWords(completion.words) + ")";
    case ValueCompletion::Kind::None:
      break;
  }
  // To _arguments, a single space as action means that a value is required but has no matches to
  // offer; the message is still shown.
  return " ";
}

}  // namespace

std::string BashCompletion() {
  std::vector<std::string> names;
  for (const CommandHelp& command : Commands()) names.push_back(command.name);
  // Bash hands over --format=js as three words. With the cursor on js, prev is "=" and the option
  // lies two words back; right after the "=", cur is the "=" itself and is emptied so that every
  // value matches.
  std::string script =
      "# bash completion for zeto-authz; load it with: source <(zeto-authz completion bash)\n"
      "_zeto_authz() {\n"
      "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\" option=\"\"\n"
      "  ((COMP_CWORD > 0)) && prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "  option=\"$prev\"\n"
      "  # --name=value: bash splits the word at the \"=\".\n"
      "  if [[ \"$cur\" == \"=\" ]]; then\n"
      "    cur=\"\"\n"
      "  elif [[ \"$prev\" == \"=\" ]] && ((COMP_CWORD > 1)); then\n"
      "    option=\"${COMP_WORDS[COMP_CWORD-2]}\"\n"
      "  fi\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"" +
      JoinWords(names) +
      " --help --version\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "  case \"${COMP_WORDS[1]}\" in\n";
  for (const CommandHelp& command : Commands()) {
    std::vector<std::string> options;
    script += "    " + command.name + ")\n";
    script += "      case \"$option\" in\n";
    for (const OptionHelp& option : command.options) {
      options.push_back(option.name);
      // An option without a value gets no branch, so the word after it is completed as another
      // option or a positional.
      if (option.argument.empty()) continue;
      script += "        " + option.name + ") " + BashValue(option.completion) + "; return ;;\n";
    }
    // The table's options are listed first and --help is added by hand, here and in ZshCompletion.
    options.push_back("--help");
    script += "      esac\n";
    script += "      if [[ \"$cur\" == -* ]]; then\n";
    script +=
        "        mapfile -t COMPREPLY < <(compgen -W \"" + JoinWords(options) + "\" -- \"$cur\")\n";
    script += "      else\n";
    script += "        " + BashValue(command.positionalCompletion) + "\n";
    script += "      fi\n";
    script += "      ;;\n";
  }
  script +=
      "    *) COMPREPLY=() ;;\n"
      "  esac\n"
      "}\n"
      "complete -o filenames -o bashdefault -F _zeto_authz zeto-authz\n";
  return script;
}

std::string ZshCompletion() {
  std::string script =
      "#compdef zeto-authz\n"
      "# zsh completion for zeto-authz; save it as _zeto-authz in a directory of\n"
      "# $fpath, or load it after compinit with: source <(zeto-authz completion zsh)\n"
      "_zeto_authz() {\n"
      "  local -a subcommands\n"
      "  subcommands=(\n";
  for (const CommandHelp& command : Commands()) {
    script += "    '" + command.name + ":" + ZshText(command.summary) + "'\n";
  }
  // Word 2 is the subcommand. Past it, the program name is shifted off and CURRENT lowered to
  // match, so that _arguments sees the subcommand as the command word and counts positionals after
  // it.
  script +=
      "  )\n"
      "  if ((CURRENT == 2)); then\n"
      "    _describe -t subcommands 'zeto-authz subcommand' subcommands\n"
      "    return\n"
      "  fi\n"
      "  local subcommand=\"${words[2]}\"\n"
      "  shift words\n"
      "  ((CURRENT--))\n"
      "  case \"$subcommand\" in\n";
  for (const CommandHelp& command : Commands()) {
    script += "    " + command.name + ")\n";
    script += "      _arguments -s";
    for (const OptionHelp& option : command.options) {
      // A leading "*" lets _arguments offer the option again after it was used; a trailing "="
      // accepts the value after an equals sign or as the next word.
      std::string spec = option.repeatable ? "*" : "";
      spec += option.name;
      if (!option.argument.empty()) spec += "=";
      spec += "[" + ZshText(option.text) + "]";
      if (!option.argument.empty()) {
        // Colons separate the message from the action here, so those in the argument text are
        // escaped.
        spec += ":" + ZshText(option.argument, true) + ":" + ZshAction(option.completion);
      }
      script += " \\\n        '" + spec + "'";
    }
    script += " \\\n        '--help[print the help of " + command.name + "]'";
    if (!command.positional.empty()) {
      // A positional written with "..." takes all remaining arguments, which the "*" spec
      // expresses; otherwise it describes one argument.
      const bool many = command.positional.find("...") != std::string::npos;
      script += " \\\n        '" + std::string(many ? "*" : "") + ":" +
                ZshText(command.positional, true) + ":" + ZshAction(command.positionalCompletion) +
                "'";
    }
    script += "\n      ;;\n";
  }
  // When autoloaded from $fpath, the script is itself the body of the first call and must run the
  // function it just defined. When sourced, it only registers the function.
  script +=
      "  esac\n"
      "}\n"
      "if [[ \"${zsh_eval_context[-1]}\" == loadautofunc ]]; then\n"
      "  _zeto_authz \"$@\"\n"
      "else\n"
      "  compdef _zeto_authz zeto-authz\n"
      "fi\n";
  return script;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
