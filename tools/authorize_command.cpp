// SPDX-License-Identifier: Apache-2.0
// authorize: one call through the filter, its decision and, with --explain,
// how it came about.
#include <memory>
#include <string>

#include "authorization.h"
#include "commands.h"
#include "document_loading.h"
#include "explanation.h"
#include "framework/compound_values.h"
#include "input_value.h"
#include "log_destination.h"
#include "printable.h"
#include "source_text.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// The --input value: JSON text, or "@" and the name of a file holding it
// ("@-": standard input).
std::shared_ptr<const Data::DataValue> ReadInput(const Options& options) {
  // Without --input the call carries an empty structure, the {} that the help gives as the
  // default, and no parsing takes place.
  if (!options.hasInput) return Data::StructValue::GetInstance(std::string());
  std::string text = options.input;
  std::string source = "--input";
  if (!text.empty() && text[0] == '@') {
    text = ReadSourceText(text.substr(1));
    // Built from options.input, which still holds the "@", because text is now the file's content.
    // For "@call.json" a parse error then reads "--input @call.json: <reason>".
    source = "--input " + Printable(options.input);
  }
  std::string error;
  std::shared_ptr<const Data::DataValue> input = ParseInputValue(text, error);
  // A null result is the sign of failure; error is looked at only then.
  if (!input) throw ToolError(source + ": " + error);
  return input;
}

}  // namespace

// Turns the options into a Call and AuthorizationSettings, builds the authorization and decides
// the one call. The return value is the exit status, 0 for allowed and 1 for refused; trouble with
// options, input or documents leaves as an exception instead, so a refusal cannot be mistaken for
// it.
int RunAuthorize(const Options& options, std::ostream& out) {
  Call call;
  if (!SplitOperation(options.operation, call.interfaceName, call.methodName)) {
    throw UsageError("--operation takes INTERFACE.METHOD, as in shop.orders.Billing.charge");
  }
  call.hasUser = options.hasUser;
  call.user = options.user;
  // Runs before the documents are loaded, so a bad --input is reported ahead of a document that
  // does not load.
  call.input = ReadInput(options);
  call.requireUser = options.requireUser;

  AuthorizationSettings settings;
  settings.metadataFiles = options.metadata;
  settings.privilegeFiles = options.privileges;
  settings.noAuthenticationScheme = options.noAuthenticationScheme;
  settings.anonymousOperations.insert(options.anonymousOperations.begin(),
                                      options.anonymousOperations.end());
  settings.detail = options.detail;
  settings.logger = MakeLogger(options.logLevel);
  const Authorization authorization = BuildAuthorization(settings);

  const Decision decision = Decide(authorization, call);
  // This branch returns before the text lines and the explanation, which keeps the output a single
  // JSON document; --explain adds nothing to it.
  if (options.format == "json") {
    // The deciding filter's record of the call, one JSON document.
    if (decision.record.empty()) throw ToolError("the filters reported no decision");
    out << decision.record << "\n";
    // The exit status follows the decision in this form too, so a script need not parse the record
    // to learn the outcome.
    return decision.allowed ? 0 : 1;
  }
  if (decision.allowed) {
    out << "allowed\n";
  } else {
    out << "refused: " << Printable(decision.error) << "\n";
    for (const auto& message : decision.messages) {
      out << "  " << Printable(message.first) << ": " << Printable(message.second) << "\n";
    }
  }
  if (options.explain) {
    for (const std::string& line : Explain(authorization, call, decision)) out << line << "\n";
  }
  return decision.allowed ? 0 : 1;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
