// SPDX-License-Identifier: Apache-2.0
// Coverage tells which parts of the metadata under test a suite of cases
// exercised: its operations (a case called it), its parameter paths (a
// case's input reached a value at it) and its required privileges (a case's
// decision checked it), each privilege taken where the metadata declares
// it: an operation's own list, a package's default, or a parameter path.
#ifndef TOOLS_COVERAGE_H_
#define TOOLS_COVERAGE_H_

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "authorization.h"
#include "authz/authz_info.h"
#include "explanation.h"

namespace Zeto {
namespace Authz {
namespace Tool {

struct CoverageItem {
  enum class What { Operation, Path, Privilege };
  What what = What::Operation;
  std::string operation;  // the operation; empty for a package default's privilege
  std::string path;       // paths, and privileges declared on a path
  std::string package;    // privileges of a package default
  std::string privilege;  // privileges only
  RequirementOrigin::Kind origin = RequirementOrigin::Kind::OperationList;  // privileges only
  bool covered = false;
};

struct CoverageKind {
  const char* name = "";            // "operations", "paths", "privileges"
  std::vector<CoverageItem> items;  // what was not covered first, each part sorted
  std::size_t covered = 0;
  std::size_t total = 0;
  double percent = 100.0;  // 100 when there is nothing to cover

  // True when the covered part is below `threshold` percent.
  bool Below(double threshold) const;
};

struct CoverageReport {
  CoverageKind operations;
  CoverageKind paths;
  CoverageKind privileges;
  bool hasThreshold = false;
  double threshold = 0;

  // True when a threshold is set and some kind is below it.
  bool BelowThreshold() const;
};

class Coverage {
 public:
  // Everything that `model` declares is to be covered.
  explicit Coverage(const AuthzInfo& model);

  // Counts what one case's call exercised.
  void Record(const Call& call, const Explanation& explanation);

  CoverageReport Report() const;

 private:
  using PathKey = std::pair<std::string, std::string>;  // operation, path
  // origin, operation or package, path, privilege
  using PrivilegeKey = std::tuple<int, std::string, std::string, std::string>;

  std::map<std::string, bool> operations_;
  std::map<PathKey, bool> paths_;
  std::map<PrivilegeKey, bool> privileges_;
};

// The text form of a coverage report, one line each.
std::vector<std::string> CoverageLines(const CoverageReport& report);

// "Account.Use (path charge.payment.account of shop.orders.Billing.charge)"
std::string DescribeCoverageItem(const CoverageItem& item);

// A percentage with one decimal: "83.3%".
std::string FormatPercent(double percent);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_COVERAGE_H_
