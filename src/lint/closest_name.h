// SPDX-License-Identifier: Apache-2.0
// The "did you mean" of the linter: the known name nearest to a misspelt
// one, when one is near enough to be a likely slip (letters swapped, one or
// two letters missing, extra or wrong, or a difference in case only).
#ifndef LINT_CLOSEST_NAME_H_
#define LINT_CLOSEST_NAME_H_

#include <cstddef>
#include <string>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Lint {

// The edit distance of `a` and `b` ignoring ASCII case, counting a swap of
// two neighbouring characters as one edit; stops counting above `limit`
// (returns limit + 1).
std::size_t NameDistance(const std::string& a, const std::string& b, std::size_t limit);

// How many candidates the suggestions of one linter run may still compare,
// so that a document with a great many names cannot make it slow: past the
// budget, no more suggestions are made.
struct SuggestionBudget {
  std::size_t remaining = 1000000;
};

// The candidate nearest to `name` within the distance its length allows, or
// the empty text. `name` itself never counts as a candidate; ties go to the
// earlier candidate. With a budget, the candidates are charged to it, and
// nothing is suggested when it does not cover them.
std::string ClosestName(const std::string& name, const std::vector<std::string>& candidates,
                        SuggestionBudget* budget = nullptr);

// ' (did you mean "x"?)' for the closest candidate, or the empty text.
std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates,
                       SuggestionBudget* budget = nullptr);

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
#endif  // LINT_CLOSEST_NAME_H_
