// SPDX-License-Identifier: Apache-2.0
// The linter: each document on its own, then what only all documents
// together show. The documents are also loaded with the library's own
// loaders, each into a model of its own and all into one model in the
// order given, so that the checks over all documents see exactly what a
// service would decide from.
#include "authz/lint/linter.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "authz/authn_schemas_config.h"
#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "lint/closest_name.h"
#include "lint/lint_context.h"

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

// For messages only. {"a", "b"} gives "a, b", and an empty list gives "(none)" so that the
// sentence around it still reads.
std::string Joined(const std::vector<std::string>& texts) {
  if (texts.empty()) return "(none)";
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

// Gives each message as "id: text", parted by "; ". The fallback keeps the "load-fails" finding
// from ending in nothing when a loader refuses a document without adding a message.
std::string MessagesText(const std::list<BaseMessage>& messages) {
  std::string text;
  for (const BaseMessage& message : messages) {
    text += (text.empty() ? "" : "; ") + message.id + ": " + message.defaultMessage;
  }
  return text.empty() ? std::string("the loader gave no message") : text;
}

// Uses the library's own splitting, so names are cut here as they are there. One cut leads from an
// operation to its interface and a second to its package. The result is a text of its own, so
// calls can be nested and used as loop steps until it is empty.
std::string TrimLastToken(const std::string& name) {
  return AuthnSchemasConfig::TrimLastToken(name).to_string();
}

// Used on the entry that lower_bound(prefix) finds: names sharing a prefix stand together in a
// sorted map, so if that entry lacks the prefix, no entry has it.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The first package of each name: the one lookups reach.
std::map<std::string, const Package*> ReachablePackages(const AuthzInfo& model) {
  // emplace leaves an existing entry alone, so a later package of the same name is dropped. The
  // pointers lead into model.packages: the model must outlive the map and must not be loaded into
  // again while the map is in use.
  std::map<std::string, const Package*> packages;
  for (const Package& package : model.packages) packages.emplace(package.name, &package);
  return packages;
}

// Levels are 0, 1 and 2 in the order of kLevelNames, which is also the order of
// DocumentDeclarations::levelKeys, so one index serves all three. The reference is into the model.
const AuthnSchemasConfig::SchemeTable& Table(const AuthzInfo& model, int level) {
  const AuthnSchemasConfig& schemes = model.authnSchemas;
  return level == 0   ? schemes.operationSchemes
         : level == 1 ? schemes.serviceSchemes
                      : schemes.packageSchemes;
}

// Holds the state of one lint run. The entries of documents_, declarations_ and models_ at index i
// belong to the same metadata document; the checks over all documents rely on that to get from a
// loaded package or scheme list back to the place that declared it.
class Linter {
 public:
  Linter(const std::vector<SourceDocument>& metadata, const std::vector<SourceDocument>& privileges,
         const LintOptions& options)
      : metadata_(metadata), privileges_(privileges), options_(options) {}

  // To be called once per object, as it appends to the members and does not clear them. All
  // metadata must be checked and loaded before the checks over all documents start, and those must
  // finish before privilege documents are added.
  std::vector<Finding> Run() {
    combined_ = NewModel();
    for (std::size_t i = 0; i < metadata_.size(); ++i) {
      // The document is held by pointer because every Mention keeps its address, which must not
      // change when documents_ grows.
      documents_.push_back(std::make_unique<LintedDocument>(metadata_[i], i));
      // Added even for a document that turns out not to parse, so that the indexes of documents_,
      // declarations_ and models_ stay in step.
      declarations_.emplace_back();
      LintedDocument& document = *documents_.back();
      if (ParseDocument(document, sink_)) {
        CheckMetadataDocument(document, options_, sink_, declarations_.back(), budget_);
      }
      // A model filled from this document alone shows what it declares before any earlier document
      // shadows it; Shadowed() compares these models with each other.
      models_.push_back(NewModel());
      std::list<BaseMessage> messages;
      // Reading uses up a stream, so the two loads each get one of their own over the same text.
      std::istringstream alone(document.source->text);
      const bool loaded =
          Metadata::LoadAuthzInfoMetadata::Load(alone, models_.back(), nullptr, messages);
      // Must come after the checks above, because it stays silent when they have already counted
      // an error in this document.
      LoadFailure(document, loaded, messages);
      std::istringstream together(document.source->text);
      // Whether the document loads was judged on its own load above. This load just adds it to the
      // combined model, after the documents before it.
      Metadata::LoadAuthzInfoMetadata::Load(together, combined_, nullptr);
    }
    // Taken after the last load into combined_, since the map points at the packages inside it.
    // The checks from here on read it.
    reachable_ = ReachablePackages(*combined_);
    // Has to run before the privilege documents are appended: it goes through documents_ up to its
    // size and uses the same index in declarations_ and models_, which hold metadata documents
    // only.
    Shadowed();
    OpenOperations();
    UnusedDefaults();
    PathTypos();

    for (std::size_t j = 0; j < privileges_.size(); ++j) {
      // Numbering goes on after the metadata documents, so findings in privilege documents sort
      // behind theirs: with two metadata documents, the first privilege document has order 2.
      documents_.push_back(std::make_unique<LintedDocument>(privileges_[j], metadata_.size() + j));
      LintedDocument& document = *documents_.back();
      if (ParseDocument(document, sink_)) CheckPrivilegeDocument(document, sink_, grants_);
      PrivilegeMap map;
      std::list<BaseMessage> messages;
      std::istringstream stream(document.source->text);
      // The messages are passed by reference and read inside LoadFailure, after the load has
      // filled them.
      LoadFailure(document, AuthzDataJsonParser::Load(stream, map, messages), messages);
    }
    // Without a privilege document there are no grants to compare with, and every required
    // privilege would be reported as held by nobody.
    if (!privileges_.empty()) GrantsAgainstRequirements();
    return sink_.Take();
  }

 private:
  // The own models and the combined one start with the same no-authentication identifier, so a
  // document is loaded under the same setting in both.
  std::shared_ptr<AuthzInfo> NewModel() const {
    auto model = std::make_shared<AuthzInfo>();
    model->authnSchemas.noAuthenticationScheme = options_.noAuthenticationScheme;
    return model;
  }

  // A document the loader refuses although no check named why.
  void LoadFailure(LintedDocument& document, bool loaded, const std::list<BaseMessage>& messages) {
    // One cause gives one finding: when a check has already reported an error here, the loader's
    // refusal adds nothing new.
    if (loaded || document.errors > 0) return;
    // The tree has a root to point at only after a successful parse; otherwise the finding goes to
    // the start of the text.
    const std::size_t offset = document.parsed ? document.tree.root().offset : 0;
    sink_.Add(document, offset, "", "load-fails", Severity::Error,
              "the loader refuses the document: " + MessagesText(messages));
  }

  // Searches the documents in load order, so the result is the declaration that takes effect. The
  // pointer leads into declarations_ and holds while that vector does not grow. Callers skip their
  // finding on null, as there is no place to attach it to.
  const Mention* FirstMention(int level, const std::string& name) const {
    for (const DocumentDeclarations& declarations : declarations_) {
      const auto found = declarations.levelKeys[level].find(name);
      if (found != declarations.levelKeys[level].end()) return &found->second;
    }
    return nullptr;
  }

  // --- the same name declared in two documents -------------------------------------------------
  void Shadowed() {
    // Each document is compared with those before it, and the search stops at the first that has
    // the name. If three documents declare package "a", the second and the third each get a
    // finding, and both point at the first.
    std::vector<std::map<std::string, const Package*>> packagesOf;
    for (const auto& model : models_) packagesOf.push_back(ReachablePackages(*model));
    for (std::size_t j = 1; j < documents_.size(); ++j) {
      const DocumentDeclarations& later = declarations_[j];
      // Filled by the package loop and read by the interface loop below, so the two must keep this
      // order.
      std::map<std::string, bool> sameAsEarlier;  // shadowed packages: whether equal
      for (const auto& package : packagesOf[j]) {
        const std::string& name = package.first;
        const auto mention = later.packages.find(name);
        // A package of the model without a recorded place in the document cannot be reported.
        if (mention == later.packages.end()) continue;
        for (std::size_t i = 0; i < j; ++i) {
          const auto earlier = packagesOf[i].find(name);
          if (earlier == packagesOf[i].end()) continue;
          // Equal declarations lose nothing by being shadowed and give a warning; different ones
          // change what is decided and give an error.
          const bool same = SamePackage(*earlier->second, *package.second);
          sameAsEarlier[name] = same;
          Add(mention->second, "shadowed-declaration", same ? Severity::Warning : Severity::Error,
              "package " + Quoted(name) + " is declared first in " +
                  Where(declarations_[i].packages, name, i) +
                  ": lookups take that declaration, and this one (its defaults and the "
                  "operations of its interfaces) is never read" +
                  (same ? "; both declare the same" : ""));
          break;
        }
      }
      for (const auto& iface : later.interfaces) {
        for (std::size_t i = 0; i < j; ++i) {
          const auto first = declarations_[i].interfaces.find(iface.first);
          if (first == declarations_[i].interfaces.end()) continue;
          // An interface takes its severity from its package. If the package was not compared
          // above, the interface counts as different, which gives an error.
          const auto package = sameAsEarlier.find(TrimLastToken(iface.first));
          const bool same = package != sameAsEarlier.end() && package->second;
          Add(iface.second, "shadowed-declaration", same ? Severity::Warning : Severity::Error,
              "interface " + Quoted(iface.first) + " is declared first in " +
                  first->second.Where() + ", whose package wins: this declaration is shadowed");
          break;
        }
      }
      for (int level = 0; level < 3; ++level) {
        for (const auto& key : later.levelKeys[level]) {
          // May be missing although the key stands in the document, for instance when the load
          // alone stopped before it. The lists then count as different.
          const auto mine = Table(*models_[j], level).find(key.first);
          for (std::size_t i = 0; i < j; ++i) {
            // Looks in what the earlier document loaded, not in its text, so a key counts as
            // declared first only where a load really put it into the table.
            const auto& table = Table(*models_[i], level);
            const auto first = table.find(key.first);
            if (first == table.end()) continue;
            const bool same =
                mine != Table(*models_[j], level).end() && mine->second == first->second;
            Add(key.second, "shadowed-declaration", same ? Severity::Warning : Severity::Error,
                Quoted(key.first) + " in \"" + kLevelNames[level] + "\" is declared first in " +
                    Where(declarations_[i].levelKeys[level], key.first, i) + ": its schemes (" +
                    Joined(first->second) + ") are used and this list is ignored" +
                    (same ? "; both give the same schemes" : ""));
            break;
          }
        }
      }
    }
  }

  // "FILE:LINE" of `name` among the declarations of document `i`, or only
  // the document's name when they do not hold it.
  std::string Where(const std::map<std::string, Mention>& declared, const std::string& name,
                    std::size_t i) const {
    const auto mention = declared.find(name);
    if (mention != declared.end()) return mention->second.Where();
    return documents_[i]->source->name;
  }

  // --- operations that let every caller in ----------------------------------------------------
  // What FindSchema finds for `operation`, and at which level and key.
  bool Schemes(const std::string& operation, int& level, std::string& key,
               std::vector<std::string>& schemes) const {
    // The most specific entry wins and the levels are not merged. For "a.b.S.m" the lookups are
    // operation "a.b.S.m", service "a.b.S", then packages "a.b" and "a". When nothing matches, the
    // result is false and the three output arguments stay as they were.
    const AuthnSchemasConfig& tables = combined_->authnSchemas;
    const auto exact = tables.operationSchemes.find(operation);
    if (exact != tables.operationSchemes.end()) {
      level = 0;
      key = operation;
      schemes = exact->second;
      return true;
    }
    const std::string service = TrimLastToken(operation);
    const auto byService = tables.serviceSchemes.find(service);
    if (byService != tables.serviceSchemes.end()) {
      level = 1;
      key = service;
      schemes = byService->second;
      return true;
    }
    // Goes from the longest package prefix to the shortest and ends at the empty text, which is
    // not looked up itself.
    for (std::string prefix = TrimLastToken(service); !prefix.empty();
         prefix = TrimLastToken(prefix)) {
      const auto byPackage = tables.packageSchemes.find(prefix);
      if (byPackage != tables.packageSchemes.end()) {
        level = 2;
        key = prefix;
        schemes = byPackage->second;
        return true;
      }
    }
    return false;
  }

  // Whether a call of `operation` can require any privilege.
  bool RequiresPrivilege(const std::string& operation) const {
    // Unlike the scheme lookup, this one does not climb: for "a.b.S.m" only package "a.b" counts,
    // and defaults of "a" do not help.
    const auto package = reachable_.find(TrimLastToken(TrimLastToken(operation)));
    if (package == reachable_.end()) return false;
    const auto method = package->second->methods.find(operation);
    if (method != package->second->methods.end()) {
      // The pointer is tested first because a method may be known through its parameter paths
      // alone, without a list for the whole method.
      if (method->second.privileges && !method->second.privileges->empty()) return true;
      // A privilege bound to a parameter is enough, although it applies just to calls that carry
      // that parameter: the question is whether any call can need one.
      if (!method->second.paramPrivileges.empty()) return true;
    }
    // Reached when the method is unknown or has no privileges of its own; then the package default
    // decides.
    return package->second->defaultPrivileges != nullptr;
  }

  // Compares scheme identifiers, not the names documents give them. With no identifier configured,
  // no list counts as anonymous, not even one holding an empty text.
  bool Anonymous(const std::vector<std::string>& schemes) const {
    if (options_.noAuthenticationScheme.empty()) return false;
    for (const std::string& scheme : schemes) {
      if (scheme == options_.noAuthenticationScheme) return true;
    }
    return false;
  }

  // Works in three passes: operations known by name, then service entries, then package entries.
  // The later passes report an entry only where the declarations name no operation below it, so
  // the same gap is not reported again at a wider level.
  void OpenOperations() {
    // Joins the operations of the privilege and the authentication declarations. The set removes
    // doubles and fixes the order.
    std::set<std::string> operations;
    for (const auto& package : reachable_) {
      for (const auto& method : package.second->methods) operations.insert(method.first);
    }
    for (const auto& entry : combined_->authnSchemas.operationSchemes)
      operations.insert(entry.first);
    for (const std::string& operation : operations) {
      int level = 0;
      std::string key;
      std::vector<std::string> schemes;
      // Without schemes there is nothing that lets a call in, and with the no-authentication
      // scheme the operation is public on purpose; neither is a finding.
      if (!Schemes(operation, level, key, schemes) || Anonymous(schemes)) continue;
      if (RequiresPrivilege(operation)) continue;
      const Mention* mention = FirstMention(level, key);
      if (mention == nullptr) continue;
      Add(*mention, "no-privilege", Severity::Error,
          "operation " + Quoted(operation) + " accepts the schemes " + Joined(schemes) +
              (level == 0 ? std::string() : " (through " + Quoted(key) + ")") +
              " but requires no privilege: the filter lets every call through, even one "
              "without a user; require a privilege for it, or, if it is meant to be public, "
              "list the no-authentication scheme for it" +
              (options_.noAuthenticationScheme.empty()
                   ? std::string(" (no identifier of the no-authentication scheme was given)")
                   : std::string()));
    }
    for (const auto& entry : combined_->authnSchemas.serviceSchemes) {
      if (Anonymous(entry.second)) continue;
      const auto package = reachable_.find(TrimLastToken(entry.first));
      if (package != reachable_.end()) {
        if (package->second->defaultPrivileges) continue;
        // The closing "." matters: without it, service "a.S" would be taken to have methods
        // because "a.S2.m" exists.
        const std::string prefix = entry.first + ".";
        const auto method = package->second->methods.lower_bound(prefix);
        // A method known by name was already judged in the first pass.
        if (method != package->second->methods.end() && StartsWith(method->first, prefix)) continue;
      }
      const Mention* mention = FirstMention(1, entry.first);
      if (mention == nullptr) continue;
      Add(*mention, "no-privilege", Severity::Error,
          "service " + Quoted(entry.first) + " accepts the schemes " + Joined(entry.second) +
              " but no privilege is required for any of its operations: every call of them is "
              "allowed, even one without a user");
    }
    for (const auto& entry : combined_->authnSchemas.packageSchemes) {
      if (reachable_.count(entry.first) != 0) continue;
      // Looks for a reachable package below this one. For "a.b" the search starts at "a.b.", so
      // "a.b.c" counts and "a.bc" does not.
      const auto below = reachable_.lower_bound(entry.first + ".");
      if (below != reachable_.end() && StartsWith(below->first, entry.first + ".")) continue;
      const Mention* mention = FirstMention(2, entry.first);
      if (mention == nullptr) continue;
      Add(*mention, "no-privilege", Severity::Error,
          "package " + Quoted(entry.first) + " accepts the schemes " + Joined(entry.second) +
              " but no privilege is declared for it or below it: every call of its operations "
              "is allowed, even one without a user" +
              DidYouMean(entry.first, PackageNames(), &budget_));
    }
  }

  std::vector<std::string> PackageNames() const {
    std::vector<std::string> names;
    for (const auto& package : reachable_) names.push_back(package.first);
    return names;
  }

  // --- defaults that no call reaches ------------------------------------------------------------
  void UnusedDefaults() {
    // `reached` decides whether defaults are in use, while `known` merely supplies names for the
    // suggestion. Package entries go into `known` alone because they also cover packages below
    // them, which the prefix walk further down finds out.
    std::set<std::string> reached;  // packages some declaration reaches
    std::vector<std::string> known;
    for (const auto& package : reachable_) {
      // A package that exists just through its defaults has no methods and must not count as
      // reached by itself.
      if (!package.second->methods.empty()) {
        reached.insert(package.first);
        known.push_back(package.first);
      }
    }
    const AuthnSchemasConfig& tables = combined_->authnSchemas;
    for (const auto& entry : tables.operationSchemes) {
      reached.insert(TrimLastToken(TrimLastToken(entry.first)));
    }
    for (const auto& entry : tables.serviceSchemes) reached.insert(TrimLastToken(entry.first));
    for (const auto& entry : tables.packageSchemes) known.push_back(entry.first);
    for (const DocumentDeclarations& declarations : declarations_) {
      for (const auto& entry : declarations.defaults) {
        const std::string& name = entry.first;
        if (reached.count(name) != 0) continue;
        bool covered = false;
        // With a package entry for "a", defaults for "a.b.c" are covered: the walk tries "a.b.c",
        // "a.b" and then "a".
        for (std::string prefix = name; !prefix.empty() && !covered;
             prefix = TrimLastToken(prefix)) {
          covered = tables.packageSchemes.count(prefix) != 0;
        }
        if (covered) continue;
        Add(entry.second, "unused-default", Severity::Warning,
            "default privileges for package " + Quoted(name) +
                ", which declares no interface and which no authentication entry reaches: no "
                "call uses them" +
                DidYouMean(name, known, &budget_));
      }
    }
  }

  // --- field names that look misspelt -----------------------------------------------------------
  void PathTypos() {
    // Counts over all documents together, so a field used once in each of two documents does not
    // look misspelt.
    std::map<std::string, std::size_t> uses;
    std::map<std::string, const SegmentUse*> firstUse;
    for (const DocumentDeclarations& declarations : declarations_) {
      for (const SegmentUse& use : declarations.segments) {
        ++uses[use.segment];
        // Keeps the first use of a name. The pointer is into declarations_, which no longer
        // changes at this point.
        firstUse.emplace(use.segment, &use);
      }
    }
    std::vector<std::string> segments;
    for (const auto& entry : uses) segments.push_back(entry.first);
    for (const DocumentDeclarations& declarations : declarations_) {
      for (const SegmentUse& use : declarations.segments) {
        // A name used again somewhere is taken as meant, and names under four characters are too
        // short to judge by closeness.
        if (uses[use.segment] != 1 || use.segment.size() < 4) continue;
        const std::string closest = ClosestName(use.segment, segments, &budget_);
        if (closest.empty()) continue;
        Add(use.mention, "path-typo", Severity::Warning,
            "the field " + Quoted(use.segment) + " of the parameter path " + Quoted(use.fullPath) +
                " appears in no other path and is close to " + Quoted(closest) + " (in " +
                Quoted(firstUse[closest]->fullPath) +
                "): where the input has no such field, the path reaches nothing and its "
                "privileges are never required");
      }
    }
  }

  // --- grants against what the metadata requires ------------------------------------------------
  void GrantsAgainstRequirements() {
    // Collected from the reachable packages, so what only a shadowed declaration asks for does not
    // count as required.
    std::set<std::string> required;
    std::set<std::string> operations;
    std::set<std::string> interfaces;
    for (const auto& package : reachable_) {
      const Package& p = *package.second;
      if (p.defaultPrivileges)
        required.insert(p.defaultPrivileges->begin(), p.defaultPrivileges->end());
      for (const auto& method : p.methods) {
        operations.insert(method.first);
        interfaces.insert(TrimLastToken(method.first));
        if (method.second.privileges) {
          required.insert(method.second.privileges->begin(), method.second.privileges->end());
        }
        for (const auto& path : method.second.paramPrivileges) {
          if (path.second) required.insert(path.second->begin(), path.second->end());
        }
      }
    }
    const AuthnSchemasConfig& tables = combined_->authnSchemas;
    for (const auto& entry : tables.operationSchemes) {
      operations.insert(entry.first);
      // An operation or interface known from authentication entries alone is still a real one, and
      // a grant may name it.
      interfaces.insert(TrimLastToken(entry.first));
    }
    for (const auto& entry : tables.serviceSchemes) interfaces.insert(entry.first);

    std::vector<std::string> held;
    for (const auto& grant : grants_.privileges) held.push_back(grant.first);
    const std::vector<std::string> requiredNames(required.begin(), required.end());
    for (const std::string& privilege : required) {
      // The two loops are mirror images: this one reports what is required and not held, the next
      // what is held and not required, each with suggestions from the other side.
      if (grants_.privileges.count(privilege) != 0) continue;
      const Mention* mention = RequiredMention(privilege);
      if (mention == nullptr) continue;
      Add(*mention, "unheld-privilege", Severity::Warning,
          "privilege " + Quoted(privilege) +
              " is required here but no grant holds it: every call that needs it is refused" +
              DidYouMean(privilege, held, &budget_));
    }
    for (const auto& grant : grants_.privileges) {
      if (required.count(grant.first) != 0) continue;
      Add(grant.second, "unrequired-privilege", Severity::Warning,
          "privilege " + Quoted(grant.first) + " is granted but nothing requires it" +
              DidYouMean(grant.first, requiredNames, &budget_));
    }
    const std::vector<std::string> operationNames(operations.begin(), operations.end());
    std::set<std::string> reported;
    for (const Grants::Object& object : grants_.objects) {
      const std::string& id = object.id;
      // An identifier is reported once, at its first grant, however many grants repeat it.
      if (operations.count(id) != 0 || !reported.insert(id).second) continue;
      const std::string iface = TrimLastToken(id);
      const std::string package = TrimLastToken(iface);
      // Something shaped like an operation has at least two dots: "a.S.m" gives interface "a.S"
      // and package "a". An object such as "S.m" leaves no package and is taken as an ordinary
      // object name.
      if (iface.empty() || package.empty()) continue;
      const auto reachable = reachable_.find(package);
      std::string why;
      if (interfaces.count(iface) != 0) {
        // With package defaults, an operation of this interface can require a privilege without
        // being listed, so the object may be a valid one.
        if (reachable != reachable_.end() && reachable->second->defaultPrivileges) continue;
        why = "interface " + Quoted(iface) + " declares no such operation";
      } else if (reachable != reachable_.end() || tables.packageSchemes.count(package) != 0) {
        why = "package " + Quoted(package) + " declares no interface " + Quoted(iface);
      } else {
        // Neither the interface nor the package is known, so the resemblance to an operation may
        // be chance.
        continue;
      }
      Add(object.mention, "unknown-operation-object", Severity::Warning,
          "the grant's object " + Quoted(id) +
              " looks like an operation identifier but names no operation: " + why +
              ", so no call requires a privilege on it" + DidYouMean(id, operationNames, &budget_));
    }
  }
  // Gives the first document, in load order, that names the privilege in a list.
  const Mention* RequiredMention(const std::string& privilege) const {
    for (const DocumentDeclarations& declarations : declarations_) {
      const auto found = declarations.requiredPrivileges.find(privilege);
      if (found != declarations.requiredPrivileges.end()) return &found->second;
    }
    return nullptr;
  }

  void Add(const Mention& mention, const char* id, Severity severity, std::string message) {
    sink_.Add(*mention.document, mention.offset, mention.path, id, severity, std::move(message));
  }

  // References to the caller's arguments: they must outlive the object, as must the texts that
  // each LintedDocument points at.
  const std::vector<SourceDocument>& metadata_;
  const std::vector<SourceDocument>& privileges_;
  const LintOptions& options_;
  FindingSink sink_;
  std::vector<std::unique_ptr<LintedDocument>> documents_;
  std::vector<DocumentDeclarations> declarations_;
  std::vector<std::shared_ptr<AuthzInfo>> models_;
  std::shared_ptr<AuthzInfo> combined_;
  // Points into combined_; empty until all metadata is loaded.
  std::map<std::string, const Package*> reachable_;
  Grants grants_;
  SuggestionBudget budget_;
};

}  // namespace

// The temporary object lives until Run() has returned its findings by value, so nothing in the
// result depends on it.
std::vector<Finding> LintDocuments(const std::vector<SourceDocument>& metadata,
                                   const std::vector<SourceDocument>& privileges,
                                   const LintOptions& options) {
  return Linter(metadata, privileges, options).Run();
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
