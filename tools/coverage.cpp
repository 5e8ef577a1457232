// SPDX-License-Identifier: Apache-2.0
#include "coverage.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "printable.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

using Origin = RequirementOrigin::Kind;

// Measures how much of a metadata model a run of cases touched. The Coverage constructor enters
// each declared operation, path and privilege as false in three maps, Record flips the entries
// that a call reached to true, and Report copies the maps into lists with totals. Constructor and
// Record must build their keys alike, since a key that is not found is ignored. CoverageLines then
// turns the report into text, with a threshold verdict if the report carries one.
void Finish(CoverageKind& kind) {
  // The items arrive in map order, and a stable partition keeps that sorting within the uncovered
  // and the covered part.
  std::stable_partition(kind.items.begin(), kind.items.end(),
                        [](const CoverageItem& item) { return !item.covered; });
  kind.total = kind.items.size();
  kind.covered = static_cast<std::size_t>(std::count_if(
      kind.items.begin(), kind.items.end(), [](const CoverageItem& item) { return item.covered; }));
  // An empty kind counts as full, which also avoids dividing by zero.
  kind.percent = kind.total == 0
                     ? 100.0
                     : 100.0 * static_cast<double>(kind.covered) / static_cast<double>(kind.total);
}

}  // namespace

// Compares by multiplying, so the rounding of the printed percentage plays no part. With 1 of 4
// covered and threshold 25, 100 < 100 is false and the threshold is met; with 2 of 3 and 66.7, 200
// < 200.1 is true, although the report prints 66.7%. An empty kind is not below.
bool CoverageKind::Below(double threshold) const {
  return static_cast<double>(covered) * 100.0 < threshold * static_cast<double>(total);
}

// Each kind has to reach the threshold by itself; a high share in one does not make up for
// another.
bool CoverageReport::BelowThreshold() const {
  return hasThreshold &&
         (operations.Below(threshold) || paths.Below(threshold) || privileges.Below(threshold));
}

// The same privilege declared in two places makes two entries, each to be covered separately,
// while a repeat within one list collapses into one.
Coverage::Coverage(const AuthzInfo& model) {
  // Lookups take the first package of a name; later ones are never reached
  // and so are not counted.
  std::set<std::string> seen;
  for (const Package& package : model.packages) {
    if (!seen.insert(package.name).second) continue;
    if (package.defaultPrivileges) {
      for (const std::string& privilege : *package.defaultPrivileges) {
        privileges_[PrivilegeKey(static_cast<int>(Origin::PackageDefault), package.name,
                                 std::string(), privilege)] = false;
      }
    }
    for (const auto& method : package.methods) {
      // Record looks operations up as interface name, dot, method name, so the method keys need
      // that form to match.
      operations_[method.first] = false;
      if (method.second.privileges) {
        for (const std::string& privilege : *method.second.privileges) {
          privileges_[PrivilegeKey(static_cast<int>(Origin::OperationList), method.first,
                                   std::string(), privilege)] = false;
        }
      }
      for (const auto& param : method.second.paramPrivileges) {
        paths_[PathKey(method.first, param.first)] = false;
        // A path without a privilege list still counts as a path to cover.
        if (!param.second) continue;
        for (const std::string& privilege : *param.second) {
          privileges_[PrivilegeKey(static_cast<int>(Origin::Path), method.first, param.first,
                                   privilege)] = false;
        }
      }
    }
  }
  // Operations named only in the authentication schemes count too; one already entered above keeps
  // its single entry.
  for (const auto& operation : model.authnSchemas.operationSchemes) {
    operations_[operation.first] = false;
  }
}

// Entries only ever go from false to true here, so the order of the cases does not matter and
// repeated calls change nothing.
void Coverage::Record(const Call& call, const Explanation& explanation) {
  const std::string operation = call.interfaceName + "." + call.methodName;
  const auto called = operations_.find(operation);
  if (called != operations_.end()) called->second = true;

  for (const PathWalk& walk : explanation.paths) {
    // A path counts only if the walk took place and reached at least one value.
    if (!walk.walked || walk.reached == 0) continue;
    const auto path = paths_.find(PathKey(operation, walk.path));
    if (path != paths_.end()) path->second = true;
  }
  // Operation and paths are already marked at this point; privileges count only when the checker
  // was consulted.
  if (!explanation.checkerConsulted) return;
  for (const ExplainedRequirement& requirement : explanation.requirements) {
    if (!requirement.requirement.privileges) continue;
    const RequirementOrigin& origin = requirement.origin;
    // The owner must be the one the constructor used: the package for a default, the operation
    // otherwise. For origins other than a path, origin.path has to be empty to match the key.
    const std::string& owner =
        origin.kind == Origin::PackageDefault ? origin.package : origin.operation;
    for (const std::string& privilege : *requirement.requirement.privileges) {
      const auto slot = privileges_.find(
          PrivilegeKey(static_cast<int>(origin.kind), owner, origin.path, privilege));
      if (slot != privileges_.end()) slot->second = true;
    }
  }
}

// Leaves hasThreshold false; until a caller sets it and the threshold, BelowThreshold returns
// false.
CoverageReport Coverage::Report() const {
  CoverageReport report;
  report.operations.name = "operations";
  report.paths.name = "paths";
  report.privileges.name = "privileges";
  for (const auto& operation : operations_) {
    CoverageItem item;
    item.operation = operation.first;
    item.covered = operation.second;
    report.operations.items.push_back(item);
  }
  for (const auto& path : paths_) {
    CoverageItem item;
    item.what = CoverageItem::What::Path;
    item.operation = path.first.first;
    item.path = path.first.second;
    item.covered = path.second;
    report.paths.items.push_back(item);
  }
  for (const auto& slot : privileges_) {
    CoverageItem item;
    item.what = CoverageItem::What::Privilege;
    // Reverses the constructor's cast. The kind comes first in the key, so privileges are sorted
    // by origin before owner, path and name.
    item.origin = static_cast<Origin>(std::get<0>(slot.first));
    if (item.origin == Origin::PackageDefault) {
      item.package = std::get<1>(slot.first);
    } else {
      item.operation = std::get<1>(slot.first);
    }
    item.path = std::get<2>(slot.first);
    item.privilege = std::get<3>(slot.first);
    item.covered = slot.second;
    report.privileges.items.push_back(item);
  }
  // Finish counts the items, so it has to run after the lists are filled.
  Finish(report.operations);
  Finish(report.paths);
  Finish(report.privileges);
  return report;
}

// Rounds to one decimal, so 99.96 prints as 100.0% even though something is still uncovered.
std::string FormatPercent(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", percent);
  return text;
}

std::string DescribeCoverageItem(const CoverageItem& item) {
  if (item.what == CoverageItem::What::Operation) return Printable(item.operation);
  if (item.what == CoverageItem::What::Path) {
    return Printable(item.path) + " (" + Printable(item.operation) + ")";
  }
  std::string where;
  switch (item.origin) {
    case Origin::OperationList:
      where = "own list of " + Printable(item.operation);
      break;
    case Origin::PackageDefault:
      where = "default of package " + Printable(item.package);
      break;
    case Origin::Path:
      where = "path " + Printable(item.path) + " of " + Printable(item.operation);
      break;
  }
  return Printable(item.privilege) + " (" + where + ")";
}

std::vector<std::string> CoverageLines(const CoverageReport& report) {
  std::vector<std::string> lines;
  for (const CoverageKind* kind : {&report.operations, &report.paths, &report.privileges}) {
    lines.push_back(std::string("coverage of ") + kind->name + ": " +
                    std::to_string(kind->covered) + " of " + std::to_string(kind->total) + " (" +
                    FormatPercent(kind->percent) + ")");
    for (const CoverageItem& item : kind->items) {
      lines.push_back(std::string(item.covered ? "  covered: " : "  not covered: ") +
                      DescribeCoverageItem(item));
    }
  }
  // Names every kind that falls short, for example "coverage threshold 80.0%: not met by paths
  // 50.0%, privileges 75.0%".
  if (report.hasThreshold) {
    std::string below;
    for (const CoverageKind* kind : {&report.operations, &report.paths, &report.privileges}) {
      if (!kind->Below(report.threshold)) continue;
      below += (below.empty() ? "" : ", ") + std::string(kind->name) + " " +
               FormatPercent(kind->percent);
    }
    const std::string threshold = "coverage threshold " + FormatPercent(report.threshold) + ": ";
    lines.push_back(threshold + (below.empty() ? std::string("met") : "not met by " + below));
  }
  return lines;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
