// SPDX-License-Identifier: Apache-2.0
#include "usage.h"

namespace Zeto {
namespace Authz {
namespace Tool {

// Holds the help text as one constant array that the compiler joins from adjacent literals. No
// line break is added at a join, so a printed line ends only where "\n" stands: "several load into
// one " and "model\n" print as a single line. Including usage.h matters here, because a const
// array at namespace scope is private to its source file unless an extern declaration comes first.
// The text is plain data, not derived from the option handling, so a changed option or default
// must be edited here as well. The exit status 2 it describes matches kExitError in tool_error.h.
const char kUsage[] =
    "Usage:\n"
    "  zeto-authz check-metadata [--no-authentication-scheme ID] [--log-level N] FILE...\n"
    "  zeto-authz check-privileges FILE...\n"
    "  zeto-authz authorize --metadata FILE... --privileges FILE... --operation INTERFACE.METHOD\n"
    "                       [--user NAME] [--input JSON | --input @FILE]\n"
    "                       [--no-authentication-scheme ID] [--anonymous OPERATION]...\n"
    "                       [--detail 0|1] [--explain | --format json] [--log-level N]\n"
    "  zeto-authz test CASES.json [--log-level N]\n"
    "  zeto-authz diff [--metadata FILE]... [--privileges FILE]...\n"
    "                  [--candidate-metadata FILE]... [--candidate-privileges FILE]...\n"
    "                  [--format text|json] [--log-level N] CASES.json\n"
    "  zeto-authz --help | --version\n"
    "\n"
    "Subcommands:\n"
    "  check-metadata    load authorization metadata documents and report what each holds\n"
    "  check-privileges  load user-privilege documents and report what each grants\n"
    "  authorize         run one call through the authorization filter and print its decision\n"
    "  test              run the cases of a cases file and compare the decisions\n"
    "  diff              print the cases whose decision candidate documents change\n"
    "\n"
    "Options (a list option may be repeated; --name=value works too):\n"
    "  --metadata FILE                 an authorization metadata document; several load into one "
    "model\n"
    "  --privileges FILE               a user-privilege document; several load into one map\n"
    "  --operation INTERFACE.METHOD    the operation to call, split at its last \".\"\n"
    "  --user NAME                     the authenticated caller (none: not authenticated)\n"
    "  --input JSON | @FILE            the call's input as JSON (default {}); @FILE reads it from "
    "FILE\n"
    "  --no-authentication-scheme ID   the scheme id that stands for anonymous access\n"
    "  --anonymous OPERATION           an operation that allows anonymous access without metadata\n"
    "  --detail 0|1                    the checker's detail level (default 1)\n"
    "  --explain                       also list the call's requirements and what was missing\n"
    "  --format text|json              authorize: the decision record as JSON; diff: the changed\n"
    "                                  cases as JSON\n"
    "  --candidate-metadata FILE       diff: the candidate's metadata (default: the enforced)\n"
    "  --candidate-privileges FILE     diff: the candidate's privileges (default: the enforced)\n"
    "  --log-level N                   write the library's log lines of level N and above to "
    "stderr\n"
    "\n"
    "Input JSON: object -> structure, array -> list, string -> string, integral number -> "
    "integer,\n"
    "other number -> double, true/false -> boolean, null -> unset optional; a one-member object\n"
    "makes the other kinds: {\"$optional\": V}, {\"$secret\": \"s\"}, {\"$blob\": \"base64\"},\n"
    "{\"$void\": null}, {\"$error\": {fields}}, {\"$strings\": [...]}, {\"$secrets\": [...]},\n"
    "{\"$longs\": [...]}, {\"$doubles\": [...]}, {\"$booleans\": [...]}, {\"$blobs\": [...]}.\n"
    "\n"
    "Exit status: 0 loaded / allowed / all cases passed / no decision changed; 1 a document\n"
    "failed / refused / a case failed / a decision changed; 2 usage error, unreadable file,\n"
    "document that does not load, or bad input.\n";

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
