// SPDX-License-Identifier: Apache-2.0
#include "decision_keeper.h"

#include "authz/observe/decision_json.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Turns each decision record given to the observer into strings and flags that KeptDecision holds
// itself, appended to decisions_ in the order of arrival. The candidate fields are filled when the
// record carries a candidate and keep their defaults otherwise. Each requirement the candidate
// found missing goes through Describe, which joins the privilege names with commas and adds the
// path when the requirement comes from one.
std::string Describe(const AuthzInfo* model, const MethodCollectionPrivilege& requirement) {
  std::string names;
  if (requirement.privileges) {
    for (const std::string& name : *requirement.privileges) {
      names += (names.empty() ? "" : ",") + name;
    }
  }
  const Observe::RequirementSource source = Observe::SourceOf(model, requirement);
  std::string origin = Observe::SourceName(source);
  if (source == Observe::RequirementSource::Path) origin += " " + requirement.path;
  return names + " on " + requirement.objectId + " (" + origin + ")";
}

}  // namespace

void DecisionKeeper::OnDecision(const Observe::DecisionRecord& record) {
  KeptDecision kept;
  kept.json = Observe::DecisionJson(record);
  kept.outcome = record.outcome;
  if (const Observe::CandidateDecision* candidate = record.candidate) {
    kept.candidateDiffers = true;
    kept.candidateOutcome = candidate->outcome;
    kept.candidateReasonId = std::string(candidate->reasonId);
    // A null list leaves candidateMissing empty, so a reader of KeptDecision sees the same as for
    // an empty list.
    if (candidate->missing != nullptr) {
      for (const MethodCollectionPrivilege& missing : *candidate->missing) {
        kept.candidateMissing.push_back(Describe(candidate->model, missing));
      }
    }
  }
  decisions_.push_back(std::move(kept));
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
