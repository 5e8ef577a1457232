// SPDX-License-Identifier: Apache-2.0
#include "lint/closest_name.h"

#include <algorithm>

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How far a name of this length may be from a candidate.
std::size_t Allowed(std::size_t length) {
  if (length >= 5) return 2;
  if (length >= 3) return 1;
  return 0;
}

}  // namespace

std::size_t NameDistance(const std::string& a, const std::string& b, std::size_t limit) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  // Three rows of the optimal-string-alignment table; on the stack for the
  // short names that are the rule.
  constexpr std::size_t kShort = 64;
  std::size_t rows[3][kShort + 1];
  std::vector<std::size_t> longRows;
  std::size_t* before = rows[0];
  std::size_t* previous = rows[1];
  std::size_t* current = rows[2];
  if (m > kShort) {
    longRows.assign(3 * (m + 1), 0);
    before = longRows.data();
    previous = before + m + 1;
    current = previous + m + 1;
  }
  for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = i;
    std::size_t rowMinimum = current[0];
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      std::size_t d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) &&
          Lower(a[i - 2]) == Lower(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      current[j] = d;
      rowMinimum = std::min(rowMinimum, d);
    }
    if (rowMinimum > limit) return limit + 1;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return std::min(previous[m], limit + 1);
}

std::string ClosestName(const std::string& name, const std::vector<std::string>& candidates,
                        SuggestionBudget* budget) {
  std::string best;
  if (budget != nullptr) {
    if (budget->remaining < candidates.size()) return best;
    budget->remaining -= candidates.size();
  }
  // Names this long are not slips of the hand, and comparing them is costly.
  if (name.size() > 200) return best;
  const std::size_t allowed = Allowed(name.size());
  std::size_t bestDistance = allowed + 1;
  for (const std::string& candidate : candidates) {
    if (candidate == name) continue;
    const std::size_t distance = NameDistance(name, candidate, allowed);
    // A candidate much shorter than the name is not what was meant.
    if (distance < bestDistance && Allowed(candidate.size()) >= distance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::string DidYouMean(const std::string& name, const std::vector<std::string>& candidates,
                       SuggestionBudget* budget) {
  const std::string closest = ClosestName(name, candidates, budget);
  return closest.empty() ? std::string() : " (did you mean \"" + closest + "\"?)";
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
