// SPDX-License-Identifier: Apache-2.0
#include "line_diff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Turns two texts into unified-diff hunks. Both texts are cut into lines without their newlines,
// then compared into one flat script of keep, remove and add entries, each with an index into the
// line list it came from. The hunk builder walks that script once from front to back, grouping
// nearby changes and printing each group with its header. Script order is therefore output order,
// and line numbers are recovered by counting entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

enum class Op { Keep, Remove, Add };

// The edit script by the longest common subsequence of the lines. Past a
// size where the table would be too big, the whole text is replaced.
std::vector<std::pair<Op, std::size_t>> Script(const std::vector<std::string>& a,
                                               const std::vector<std::string>& b) {
  std::vector<std::pair<Op, std::size_t>> script;
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // The limit is on table cells, not lines: 4096 by 4096 lines is exactly 16777216 and still
  // compared, while one more line on either side gives a full replacement.
  if (n * m > 16u * 1024u * 1024u) {
    for (std::size_t i = 0; i < n; ++i) script.emplace_back(Op::Remove, i);
    for (std::size_t j = 0; j < m; ++j) script.emplace_back(Op::Add, j);
    return script;
  }
  // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
  // The extra row and column stay 0 for an exhausted side, and filling from the end means the
  // cells each step reads are already final.
  std::vector<std::vector<unsigned>> common(n + 1, std::vector<unsigned>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      script.emplace_back(Op::Keep, i);
      ++i;
      ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      // Ties go to the addition, so replacing "x" by "y" yields +y before -x. The i == n test
      // comes first because row i + 1 would then lie outside the table.
      script.emplace_back(Op::Add, j++);
    } else {
      script.emplace_back(Op::Remove, i++);
    }
  }
  return script;
}

}  // namespace

std::string UnifiedDiff(const std::string& name, const std::string& before,
                        const std::string& after) {
  if (before == after) return std::string();
  const std::vector<std::string> a = Lines(before);
  const std::vector<std::string> b = Lines(after);
  const std::vector<std::pair<Op, std::size_t>> script = Script(a, b);
  constexpr std::size_t kContext = 3;
  std::string out = "--- " + name + "\n+++ " + name + " (formatted)\n";
  std::size_t k = 0;
  while (k < script.size()) {
    if (script[k].first == Op::Keep) {
      ++k;
      continue;
    }
    // A hunk: from kContext lines before this change to kContext lines
    // after the last change that is no more than 2 * kContext lines away.
    std::size_t start = k >= kContext ? k - kContext : 0;
    while (start < k && script[start].first != Op::Keep) ++start;
    std::size_t end = k;
    std::size_t keeps = 0;
    for (std::size_t e = k; e < script.size(); ++e) {
      if (script[e].first == Op::Keep) {
        // Six kept lines between two changes still join them, since their contexts would touch; a
        // seventh splits them. With changes at entries 10 and 18, the first hunk covers 7 to 13
        // and the next starts at 15.
        if (++keeps > 2 * kContext) break;
      } else {
        keeps = 0;
        end = e;
      }
    }
    std::size_t stop = std::min(script.size(), end + 1 + kContext);
    for (std::size_t e = end + 1; e < stop; ++e) {
      if (script[e].first != Op::Keep) stop = e;
    }
    // Line numbers of the hunk's first line in each text.
    std::size_t aLine = 0;
    std::size_t bLine = 0;
    for (std::size_t e = 0; e < start; ++e) {
      if (script[e].first != Op::Add) ++aLine;
      if (script[e].first != Op::Remove) ++bLine;
    }
    std::size_t aCount = 0;
    std::size_t bCount = 0;
    std::string body;
    for (std::size_t e = start; e < stop; ++e) {
      switch (script[e].first) {
        case Op::Keep:
          body += " " + a[script[e].second] + "\n";
          ++aCount;
          ++bCount;
          break;
        case Op::Remove:
          body += "-" + a[script[e].second] + "\n";
          ++aCount;
          break;
        case Op::Add:
          body += "+" + b[script[e].second] + "\n";
          ++bCount;
          break;
      }
    }
    // With no lines on one side, the header gives the line before the hunk instead of its first
    // line, so adding two lines to an empty text gives "-0,0 +1,2".
    out += "@@ -" + std::to_string(aCount == 0 ? aLine : aLine + 1) + "," + std::to_string(aCount) +
           " +" + std::to_string(bCount == 0 ? bLine : bLine + 1) + "," + std::to_string(bCount) +
           " @@\n" + body;
    k = stop;
  }
  return out;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
