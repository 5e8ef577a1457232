// SPDX-License-Identifier: Apache-2.0
// diff: every case of a cases file through the filter with the enforced
// documents, and a candidate state with the new documents beside it; prints
// the cases whose decision (allowed or refused) the candidate changes.
#include <string>
#include <vector>

#include "authorization.h"
#include "authz/filter/decision_reporting.h"
#include "authz/filter/published_serving_state.h"
#include "authz/filter/serving_state.h"
#include "authz/observe/decision_json.h"
#include "cases_file.h"
#include "commands.h"
#include "decision_keeper.h"
#include "log_destination.h"
#include "printable.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// "allowed", "allowed (anonymous_operation)" or "refused (unauthorized)".
std::string Verdict(Observe::DecisionOutcome outcome) {
  if (outcome == Observe::DecisionOutcome::Allowed) return "allowed";
  return std::string(Observe::IsForwarding(outcome) ? "allowed (" : "refused (") +
         Observe::OutcomeName(outcome) + ")";
}

}  // namespace

// Builds both states once, then sends each case through the enforced one with the keeper
// observing. options.files must hold at least one name, the cases file. The result is 0 when no
// case changed and 1 when at least one did; a ToolError thrown here passes to the caller.
int RunDiff(const Options& options, std::ostream& out) {
  const CasesFile cases = ReadCasesFile(options.files.front());
  AuthorizationSettings settings;
  settings.metadataFiles = options.metadata.empty() ? cases.metadataFiles : options.metadata;
  settings.privilegeFiles = options.privileges.empty() ? cases.privilegeFiles : options.privileges;
  settings.noAuthenticationScheme = options.hasNoAuthenticationScheme
                                        ? options.noAuthenticationScheme
                                        : cases.noAuthenticationScheme;
  settings.anonymousOperations = cases.anonymousOperations;
  // The anonymous operations are a union of both sources, unlike the document lists above, where a
  // list from the options replaces the one in the cases file.
  settings.anonymousOperations.insert(options.anonymousOperations.begin(),
                                      options.anonymousOperations.end());
  // Set before the settings are copied for the candidate, so both states get it. At detail 0
  // missing privileges are not reported.
  settings.detail = 1;
  settings.logger = MakeLogger(options.logLevel);
  const Authorization enforced = BuildAuthorization(settings);

  // Starting from a copy means that a kind of document not given for the candidate stays as
  // enforced. With new privileges alone, for example, both states share the same metadata files,
  // scheme and anonymous operations.
  AuthorizationSettings candidateSettings = settings;
  if (!options.candidateMetadata.empty())
    candidateSettings.metadataFiles = options.candidateMetadata;
  if (!options.candidatePrivileges.empty()) {
    candidateSettings.privilegeFiles = options.candidatePrivileges;
  }
  const Authorization candidate = BuildAuthorization(candidateSettings);
  auto candidateState = std::make_shared<Filter::PublishedServingState>(
      Filter::ServingState::Make(candidate.model, candidate.checker));

  auto keeper = std::make_shared<DecisionKeeper>();
  const Filter::DecisionReporting reporting{keeper, candidateState, Filter::Enforcement::Enforce};
  const bool json = options.format == "json";
  std::string changedJson;
  int changed = 0;
  int unchanged = 0;
  for (const TestCase& c : cases.cases) {
    Call call;
    call.interfaceName = c.interfaceName;
    call.methodName = c.methodName;
    call.hasUser = c.hasUser;
    call.user = c.user;
    call.input = c.input;
    // The keeper appends, so without this the second case would find two decisions and fail the
    // check below.
    keeper->Clear();
    Decide(enforced, call, reporting);
    // Exactly one decision is needed to tie the outcome to the case, and front() below requires a
    // non-empty list. In text format, lines for earlier changed cases are already written when
    // this throws.
    if (keeper->Decisions().size() != 1) {
      throw ToolError("the authorization filter reported " +
                      std::to_string(keeper->Decisions().size()) + " decisions instead of one");
    }
    const KeptDecision& decision = keeper->Decisions().front();
    if (!decision.candidateDiffers) {
      ++unchanged;
      continue;
    }
    ++changed;
    if (json) {
      if (!changedJson.empty()) changedJson += ",";
      changedJson += "{\"name\":";
      Observe::AppendJsonString(changedJson, c.name);
      // The record is already a JSON object and goes in as it stands, while the name is text and
      // goes through AppendJsonString.
      changedJson += ",\"record\":" + decision.json + "}";
      continue;
    }
    out << "changed - " << Printable(c.name) << ": " << Verdict(decision.outcome) << " -> "
        << Verdict(decision.candidateOutcome);
    if (!decision.candidateMissing.empty()) {
      out << "; missing";
      for (std::size_t i = 0; i < decision.candidateMissing.size(); ++i) {
        out << (i == 0 ? " " : ", ") << Printable(decision.candidateMissing[i]);
      }
    }
    out << "\n";
  }
  if (json) {
    out << "{\"changed\":[" << changedJson << "],\"changedCount\":" << changed
        << ",\"unchangedCount\":" << unchanged << "}\n";
  } else {
    out << changed << " changed, " << unchanged << " unchanged\n";
  }
  // The status follows the count of changes, whichever way they go: a case newly allowed counts
  // the same as one newly refused.
  return changed == 0 ? 0 : 1;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
