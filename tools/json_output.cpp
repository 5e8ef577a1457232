// SPDX-License-Identifier: Apache-2.0
#include "json_output.h"

#include <cmath>

#include "report_escape.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Skips the UTF-8 repair that WriteJsonString does, which is fine for the literals in this file. A
// key taken from data would need that repair.
void Key(JsonWriter& writer, const char* name) { writer.Key(name); }

// A null list is written as [], the same as an empty one, so a reader finds an array in either
// case.
void WritePrivileges(JsonWriter& writer, const PrivilegeList& privileges) {
  if (privileges) {
    WriteJsonStrings(writer, *privileges);
  } else {
    writer.StartArray();
    writer.EndArray();
  }
}

// These words are part of the output format and are shared by explanations and coverage items. The
// switch has no default, which lets a compiler warn when a new enumerator lacks a word; such a
// value would come out as "".
const char* OriginName(RequirementOrigin::Kind kind) {
  switch (kind) {
    case RequirementOrigin::Kind::OperationList:
      return "operation";
    case RequirementOrigin::Kind::PackageDefault:
      return "package-default";
    case RequirementOrigin::Kind::Path:
      return "path";
  }
  return "";
}

// "kind" tells the reader which further members to expect: "package-default" brings "package" and
// "operationHasEntry", "path" brings "path", and "operation" brings nothing more.
void WriteOrigin(JsonWriter& writer, const RequirementOrigin& origin) {
  writer.StartObject();
  Key(writer, "kind");
  writer.String(OriginName(origin.kind));
  Key(writer, "operation");
  WriteJsonString(writer, origin.operation);
  if (origin.kind == RequirementOrigin::Kind::PackageDefault) {
    Key(writer, "package");
    WriteJsonString(writer, origin.package);
    Key(writer, "operationHasEntry");
    writer.Bool(origin.operationHasEntry);
  }
  if (origin.kind == RequirementOrigin::Kind::Path) {
    Key(writer, "path");
    WriteJsonString(writer, origin.path);
  }
  writer.EndObject();
}

// Writes members only, so the caller must have opened an object and must close it. This lets the
// entries of "missing" add "held" after the shared members.
void WriteRequirement(JsonWriter& writer, const MethodCollectionPrivilege& requirement,
                      const RequirementOrigin& origin) {
  Key(writer, "privileges");
  WritePrivileges(writer, requirement.privileges);
  Key(writer, "object");
  WriteJsonString(writer, requirement.objectId);
  Key(writer, "origin");
  WriteOrigin(writer, origin);
}

// The word is written beside "ids", so a reader can tell the states apart even when that list is
// empty.
const char* SchemesState(Explanation::Schemes schemes) {
  switch (schemes) {
    case Explanation::Schemes::NotLooked:
      return "not-looked";
    case Explanation::Schemes::Declared:
      return "declared";
    case Explanation::Schemes::Anonymous:
      return "anonymous";
    case Explanation::Schemes::NoMetadata:
      return "no-metadata";
  }
  return "";
}

// As with the schemes, this separates a list that is empty because it was not read from one that
// was read and holds nothing.
const char* RequirementsState(Explanation::Requirements requirements) {
  switch (requirements) {
    case Explanation::Requirements::NotLooked:
      return "not-looked";
    case Explanation::Requirements::Unreadable:
      return "unreadable";
    case Explanation::Requirements::Listed:
      return "listed";
  }
  return "";
}

// Writes one complete object, used for operations, paths and privileges alike; the members of an
// item depend on its `what`.
void WriteKind(JsonWriter& writer, const CoverageKind& kind) {
  writer.StartObject();
  Key(writer, "covered");
  writer.Uint64(kind.covered);
  Key(writer, "total");
  writer.Uint64(kind.total);
  Key(writer, "percent");
  // Rounds to one decimal: 66.666 becomes 666.66, then 667, then 66.7. Only the written number is
  // rounded, not the report.
  writer.Double(std::round(kind.percent * 10) / 10);
  Key(writer, "items");
  writer.StartArray();
  for (const CoverageItem& item : kind.items) {
    writer.StartObject();
    // A privilege item names the place it comes from: the package for a package default, the
    // operation for other origins. Items of other sorts start with the operation.
    if (item.what == CoverageItem::What::Privilege) {
      Key(writer, "privilege");
      WriteJsonString(writer, item.privilege);
      Key(writer, "origin");
      writer.String(OriginName(item.origin));
      if (item.origin == RequirementOrigin::Kind::PackageDefault) {
        Key(writer, "package");
        WriteJsonString(writer, item.package);
      } else {
        Key(writer, "operation");
        WriteJsonString(writer, item.operation);
      }
    } else {
      Key(writer, "operation");
      WriteJsonString(writer, item.operation);
    }
    // A path item has "path" even when it is empty, so readers can rely on the key there; for
    // other items it appears only when there is something to show.
    if (!item.path.empty() || item.what == CoverageItem::What::Path) {
      Key(writer, "path");
      WriteJsonString(writer, item.path);
    }
    Key(writer, "covered");
    writer.Bool(item.covered);
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();
}

}  // namespace

// Passing the length keeps text after an embedded NUL, which a plain C string would cut off. The
// repaired copy has a name so that the pointer and the size come from the same string.
void WriteJsonString(JsonWriter& writer, const std::string& text) {
  const std::string valid = ValidUtf8(text);
  writer.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

void WriteJsonStrings(JsonWriter& writer, const std::vector<std::string>& texts) {
  writer.StartArray();
  for (const std::string& text : texts) WriteJsonString(writer, text);
  writer.EndArray();
}

// Writes one complete value, so the writer must stand where a value may go, such as after a key or
// inside an array. Apart from "requireUser", the top-level keys are written in every case, with
// null or an empty array where there is nothing to tell.
void WriteExplanationJson(JsonWriter& writer, const Explanation& explanation,
                          const std::vector<std::string>& lines) {
  writer.StartObject();
  Key(writer, "user");
  // Null means that there is no user, which stays distinct from a user whose name is the empty
  // string.
  if (explanation.hasUser) {
    WriteJsonString(writer, explanation.user);
  } else {
    writer.Null();
  }
  Key(writer, "input");
  WriteJsonString(writer, explanation.input);
  // The key is left out altogether when the explanation has no such rule, so its absence carries
  // meaning.
  if (explanation.requireUser) {
    Key(writer, "requireUser");
    writer.StartObject();
    Key(writer, "interface");
    WriteJsonString(writer, explanation.interfaceName);
    Key(writer, "refused");
    writer.Bool(explanation.requireUserRefused);
    writer.EndObject();
  }
  Key(writer, "schemes");
  writer.StartObject();
  Key(writer, "state");
  writer.String(SchemesState(explanation.schemes));
  Key(writer, "ids");
  WriteJsonStrings(writer, explanation.schemeIds);
  writer.EndObject();

  Key(writer, "requirements");
  writer.StartObject();
  Key(writer, "state");
  writer.String(RequirementsState(explanation.requirementsState));
  Key(writer, "items");
  writer.StartArray();
  for (const ExplainedRequirement& requirement : explanation.requirements) {
    writer.StartObject();
    WriteRequirement(writer, requirement.requirement, requirement.origin);
    writer.EndObject();
  }
  writer.EndArray();
  writer.EndObject();

  Key(writer, "paths");
  writer.StartArray();
  // The counts and reasons are written even when "walked" is false, so readers should look at that
  // flag before interpreting them.
  for (const PathWalk& walk : explanation.paths) {
    writer.StartObject();
    Key(writer, "path");
    WriteJsonString(writer, walk.path);
    Key(writer, "privileges");
    WritePrivileges(writer, walk.privileges);
    Key(writer, "walked");
    writer.Bool(walk.walked);
    Key(writer, "reached");
    writer.Uint64(walk.reached);
    Key(writer, "objects");
    writer.Uint64(walk.objects);
    Key(writer, "refused");
    writer.Bool(walk.refused);
    Key(writer, "reasons");
    WriteJsonStrings(writer, walk.reasons);
    writer.EndObject();
  }
  writer.EndArray();

  Key(writer, "checked");
  writer.Bool(explanation.checkerConsulted);
  Key(writer, "missing");
  // Null says that the missing requirements are unknown, while [] says that none are listed. With
  // no checker consulted the array is written too, so an empty one has to be read together with
  // "checked".
  if (explanation.checkerConsulted && !explanation.allowed && !explanation.missingReported) {
    writer.Null();  // the checker does not say at detail 0
  } else {
    writer.StartArray();
    for (const MissingRequirement& missing : explanation.missing) {
      writer.StartObject();
      WriteRequirement(writer, missing.missing, missing.origin);
      Key(writer, "held");
      // Null means the user has no entry at all; [] means an entry that holds no privileges.
      if (missing.userHasEntry) {
        WriteJsonStrings(writer, missing.held);
      } else {
        writer.Null();
      }
      writer.EndObject();
    }
    writer.EndArray();
  }
  Key(writer, "lines");
  WriteJsonStrings(writer, lines);
  writer.EndObject();
}

// The two threshold members appear together or not at all.
void WriteCoverageJson(JsonWriter& writer, const CoverageReport& report) {
  writer.StartObject();
  Key(writer, "operations");
  WriteKind(writer, report.operations);
  Key(writer, "paths");
  WriteKind(writer, report.paths);
  Key(writer, "privileges");
  WriteKind(writer, report.privileges);
  if (report.hasThreshold) {
    Key(writer, "threshold");
    writer.Double(report.threshold);
    Key(writer, "thresholdMet");
    // The answer comes from the report, not from the percentages written above. 79.96 is written
    // as 80.0, so comparing the printed number with a threshold of 80 could give another result.
    writer.Bool(!report.BelowThreshold());
  }
  writer.EndObject();
}

// The buffer is declared before the writer, which keeps a pointer to it. The indent has to be set
// before the first value is written to apply to the whole document.
std::string CoverageJson(const CoverageReport& report) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  WriteCoverageJson(writer, report);
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
