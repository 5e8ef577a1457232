// SPDX-License-Identifier: Apache-2.0
// The checks of one authorization metadata document on its own: the members
// the format knows at every level, the JSON types the loader needs, keys and
// parameter paths that can never match, the order of "schemes" and the
// scheme names used, and duplicate members.
#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_info.h"
#include "lint/closest_name.h"
#include "lint/lint_context.h"

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

// Spelled out as ASCII ranges, so the answer does not change with the locale and bytes outside
// ASCII are refused.
bool IdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Why `name` cannot be a dotted name (a.b.C), or the empty text when it can.
std::string DottedNameProblem(const std::string& name) {
  // Only the first problem is given, as a clause that callers put in brackets after the name.
  if (name.empty()) return "it is empty";
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    const std::size_t end = dot == std::string::npos ? name.size() : dot;
    // Catches a dot at the start, at the end and two in a row: for "a." the second part starts at
    // 2, which is also the size, so it is empty.
    if (end == start) return "it has an empty part between dots";
    for (std::size_t i = start; i < end; ++i) {
      if (!IdentifierCharacter(name[i])) {
        return std::string("it holds the character ") + (name[i] == ' '
                                                             ? std::string("' ' (a blank)")
                                                             : "'" + std::string(1, name[i]) + "'");
      }
    }
    if (dot == std::string::npos) return std::string();
    start = dot + 1;
  }
}

// How the loader treats a name that occurs more than once in one object.
enum class Repeat {
  First,        // only the first occurrence is read
  Last,         // each occurrence replaces the one before
  Both,         // every occurrence is read
  Concatenated  // the lists of every occurrence are joined
};

// `reason` is set for NeverReaches alone. The two flags mark paths that can work but deserve a
// warning. After NeverReaches, `fields` may hold the names met before the walk stopped, so callers
// should not use it then.
struct PathOutcome {
  enum Kind { Reaches, NoArgument, NeverReaches } kind = Reaches;
  std::string reason;
  bool skipsEmptySegment = false;
  bool continuesAfterKey = false;
  std::vector<std::string> fields;  // the field names the walk looks up
};

// Walks `rest` (the path after the method name and its ".") as the argument
// walker consumes it in structures, to tell whether it can deliver a value.
PathOutcome SimulatePath(const std::string& afterMethod, bool hadDot) {
  // Takes the path apart from the left. "a.b#key" gives field "a", field "b", then the marker, and
  // ends as Reaches. "a#key.b" also reaches, but sets continuesAfterKey because "b" follows the
  // key.
  PathOutcome outcome;
  if (!hadDot || afterMethod.empty()) {
    outcome.kind = PathOutcome::NoArgument;
    return outcome;
  }
  std::string rest = afterMethod;
  // Drops one dot beyond the regular separator and notes it. Just one is forgiven: in "a..b" the
  // second dot goes and "b" follows, while "a...b" leaves ".b", whose field name is empty, and the
  // walk ends as NeverReaches.
  auto dropDot = [&outcome](std::string& text) {
    if (!text.empty() && text[0] == '.') {
      text.erase(0, 1);
      outcome.skipsEmptySegment = true;
    }
  };
  // A dot right after the method's own dot, as in "m..a", counts as an empty segment too.
  dropDot(rest);
  bool afterKey = false;
  // Ends for every input: each pass either removes at least one character from `rest` or returns.
  while (!rest.empty()) {
    // Something is left although the last step was "#key"; a field or "#value" clears the state
    // again.
    if (afterKey) outcome.continuesAfterKey = true;
    const std::size_t hash = rest.find('#');
    if (hash == 0) {
      std::size_t length = 0;
      // Compares the beginning alone, so whatever follows the four characters is left in `rest`
      // and read as the next step.
      if (rest.compare(0, 4, "#key") == 0) {
        length = 4;
        afterKey = true;
      } else if (rest.compare(0, 6, "#value") == 0) {
        length = 6;
        afterKey = false;
      } else {
        outcome.kind = PathOutcome::NeverReaches;
        outcome.reason =
            "a \"#\" that is neither \"#key\" nor \"#value\" (the walk reports "
            "\"Unsupported tag for map\")";
        return outcome;
      }
      rest.erase(0, length);
      // One dot after a marker is the normal separator and gives no warning; the call below notes
      // a second one.
      if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
      dropDot(rest);
      continue;
    }
    std::string field;
    // No marker is left, so the field runs to the next dot, or to the end when there is none.
    if (hash == std::string::npos) {
      const std::size_t dot = rest.find('.');
      field = rest.substr(0, dot);
      rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    } else {
      // The field ends at the dot or the marker, whichever comes first. find gives npos, the
      // largest value, when there is no dot, so min then picks the marker. The "#" itself stays in
      // `rest` for the next pass: "a#key" gives "a" and leaves "#key".
      const std::size_t cut = std::min(rest.find('.'), hash);
      field = rest.substr(0, cut);
      rest = rest.substr(cut);
      // The separator before a marker is the walk's own.
      if (!rest.empty() && rest[0] == '.') rest.erase(0, 1);
    }
    // Left when more dots stand in a row than the separator and the one forgiven.
    if (field.empty()) {
      outcome.kind = PathOutcome::NeverReaches;
      outcome.reason = "an empty field name (more than one \".\" in a row)";
      return outcome;
    }
    outcome.fields.push_back(field);
    afterKey = false;
    dropDot(rest);
  }
  return outcome;
}

// Checks one parsed document and has two results: findings in the sink, and the places of all
// declared names for the checks over all documents. Names are recorded even where they get a
// finding, since those later checks need a place for whatever the loaders took in.
class MetadataChecker {
 public:
  MetadataChecker(LintedDocument& document, const LintOptions& options, FindingSink& sink,
                  DocumentDeclarations& declarations, SuggestionBudget& budget)
      : budget_(budget),
        document_(document),
        tree_(document.tree),
        options_(options),
        sink_(sink),
        declarations_(declarations) {}

  // Needs a parsed tree. The missing-section cases exclude each other, so a document with neither
  // section gets one warning, not two.
  void Run() {
    const JsonValue& root = tree_.root();
    // Without an object there are no members to look at, so nothing more is checked.
    if (root.kind != JsonKind::Object) {
      Error(root.offset, "", "json-type",
            std::string("the root of a metadata document must be an object, not ") +
                JsonKindName(root.kind) + ": the load fails");
      return;
    }
    Unknown(root, "", {"privilege", "authentication"});
    // First fits the lookups below, which also take the first member of a name.
    Duplicates(root, "", [](const std::string&) { return Repeat::First; });
    const JsonMember* privilege = FirstMember(root, "privilege");
    const JsonMember* authentication = FirstMember(root, "authentication");
    if (privilege == nullptr && authentication == nullptr) {
      Warning(root.offset, "", "missing-section",
              "the document has neither a \"privilege\" nor an \"authentication\" section: it "
              "declares nothing");
    } else if (privilege == nullptr) {
      Warning(root.offset, "", "missing-section",
              "the document has no \"privilege\" section: it requires no privilege, so every "
              "operation its schemes cover is allowed unless another document requires one");
    } else if (authentication == nullptr) {
      Warning(root.offset, "", "missing-section",
              "the document has no \"authentication\" section: operations without "
              "authentication metadata are refused (OperationNotFound) unless the service "
              "lists them as anonymous");
    }
    if (privilege != nullptr) PrivilegeSection(tree_.at(privilege->value), "privilege");
    if (authentication != nullptr) {
      AuthenticationSection(tree_.at(authentication->value), "authentication");
    }
  }

 private:
  // --- reporting ---------------------------------------------------------------------------
  void Error(std::size_t offset, const std::string& path, const char* id, std::string message) {
    sink_.Add(document_, offset, path, id, Severity::Error, std::move(message));
  }
  void Warning(std::size_t offset, const std::string& path, const char* id, std::string message) {
    sink_.Add(document_, offset, path, id, Severity::Warning, std::move(message));
  }
  void WrongType(const JsonValue& value, const std::string& path, const std::string& expected) {
    AddWrongType(sink_, document_, value, path, expected);
  }
  // Keeps the address of the document, so the document must live as long as the recorded
  // declarations.
  Mention MentionOf(std::size_t offset, const std::string& path) {
    Mention mention;
    mention.document = &document_;
    mention.offset = offset;
    mention.path = path;
    return mention;
  }
  static void Remember(std::map<std::string, Mention>& names, const std::string& name,
                       const Mention& mention) {
    names.emplace(name, mention);  // the first mention stays
  }

  // --- generic member checks -----------------------------------------------------------------
  void Unknown(const JsonValue& object, const std::string& path,
               const std::vector<std::string>& known) {
    for (const JsonMember& member : object.members) {
      // Cut at the first NUL before comparing, so a key is judged by the part the loader sees.
      const std::string key = LoaderText(member.key);
      if (std::find(known.begin(), known.end(), key) != known.end()) continue;
      // A key close to a known one is most likely a slip that silently loses its content, hence an
      // error; a key like none of them is just a warning. The search takes no budget, as the lists
      // passed to it here hold five names at most.
      const std::string closest = ClosestName(key, known);
      if (!closest.empty()) {
        Error(member.keyOffset, Child(path, key), "unknown-member",
              "unknown member " + Quoted(key) + " is ignored (did you mean " + Quoted(closest) +
                  "?)");
      } else {
        Warning(member.keyOffset, Child(path, key), "unknown-member",
                "unknown member " + Quoted(key) + " is ignored; the members known here are " +
                    KnownList(known));
      }
    }
  }
  // Two names give "A" and "B", three give "A", "B" and "C", with the quotes.
  static std::string KnownList(const std::vector<std::string>& known) {
    std::string list;
    for (std::size_t i = 0; i < known.size(); ++i) {
      if (i > 0) list += i + 1 == known.size() ? " and " : ", ";
      list += Quoted(known[i]);
    }
    return list;
  }

  // The rule is asked per name because it can differ within one object: an interface treats whole
  // methods and parameter paths differently. The rule affects the wording and the severity; it
  // does not change what is recorded.
  template <typename RuleFor>
  void Duplicates(const JsonValue& object, const std::string& path, RuleFor ruleFor) {
    // Groups the members by the name the loader sees, so two keys that differ only after a NUL
    // count as the same. Within a group the document order stays, so front() is the first
    // occurrence.
    std::map<std::string, std::vector<const JsonMember*>> byName;
    for (const JsonMember& member : object.members)
      byName[LoaderText(member.key)].push_back(&member);
    for (const auto& entry : byName) {
      if (entry.second.size() < 2) continue;
      const Repeat repeat = ruleFor(entry.first);
      const JsonMember& first = *entry.second.front();
      std::size_t line = 0;
      std::size_t column = 0;
      // The first occurrence is located once, as every repetition refers to it.
      document_.positions.Locate(first.keyOffset, line, column);
      for (std::size_t i = 1; i < entry.second.size(); ++i) {
        const JsonMember& again = *entry.second[i];
        // Compared with the first occurrence, not with the one just before.
        const bool same = SameJson(tree_, first.value, again.value);
        std::string message = "member " + Quoted(entry.first) + " is repeated (first at line " +
                              std::to_string(line) + "): ";
        // Set where one of the values is lost. Only then, and only if the values differ, is the
        // repetition an error; if both are read or both are equal, it is a warning.
        bool dropsOne = false;
        switch (repeat) {
          case Repeat::First:
            message += "the loader reads only the first";
            dropsOne = true;
            break;
          case Repeat::Last:
            message += "the loader reads both, and the later replaces the earlier";
            dropsOne = true;
            break;
          case Repeat::Both:
            message += "the loader reads both, one after the other";
            break;
          case Repeat::Concatenated:
            message += "the loader joins both lists";
            break;
        }
        if (same) message += "; both hold the same value";
        Add(again.keyOffset, Child(path, entry.first), "duplicate-member",
            dropsOne && !same ? Severity::Error : Severity::Warning, std::move(message));
      }
    }
  }
  void Add(std::size_t offset, const std::string& path, const char* id, Severity severity,
           std::string message) {
    sink_.Add(document_, offset, path, id, severity, std::move(message));
  }

  // An array of texts, as privilege lists and scheme lists are. Records
  // privilege names when `privileges` is set.
  bool StringArray(const JsonValue& value, const std::string& path, bool privileges) {
    // Goes on after a wrong element, so that one run reports all of them and still records the
    // names around them.
    if (value.kind != JsonKind::Array) {
      WrongType(value, path, "an array of strings");
      return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < value.elements.size(); ++i) {
      const JsonValue& element = tree_.at(value.elements[i]);
      if (element.kind != JsonKind::String) {
        // Positions in paths count from 1: the first element is "[1]".
        WrongType(element, Element(path, i + 1), "a string");
        ok = false;
      } else if (privileges) {
        // An earlier mention in the document stays, so findings about a privilege point at its
        // first use there.
        Remember(declarations_.requiredPrivileges, LoaderText(element.text),
                 MentionOf(element.offset, Element(path, i + 1)));
      }
    }
    return ok;
  }

  // Chooses the section's "component", else its "product".
  const JsonMember* Component(const JsonValue& section, const std::string& path,
                              const char* sectionName) {
    // Shared by both sections, as they are built alike. Null means that the error is already
    // reported and the caller has nothing to go into.
    Unknown(section, path, {"component", "product"});
    Duplicates(section, path, [](const std::string&) { return Repeat::First; });
    const JsonMember* component = FirstMember(section, "component");
    const JsonMember* product = FirstMember(section, "product");
    if (component == nullptr && product == nullptr) {
      Error(section.offset, path, "missing-component",
            std::string("the \"") + sectionName +
                "\" section has neither \"component\" nor \"product\": the load fails");
      return nullptr;
    }
    // A warning and not an error, since the load works; the content of "product" is just not seen.
    if (component != nullptr && product != nullptr) {
      Warning(product->keyOffset, Child(path, "product"), "component-and-product",
              "only \"component\" is read; this \"product\" is ignored");
    }
    return component != nullptr ? component : product;
  }

  // --- the privilege section -----------------------------------------------------------------
  void PrivilegeSection(const JsonValue& section, const std::string& path) {
    if (section.kind != JsonKind::Object) return WrongType(section, path, "an object");
    const JsonMember* member = Component(section, path, "privilege");
    if (member == nullptr) return;
    const std::string componentPath = Child(path, LoaderText(member->key));
    const JsonValue& component = tree_.at(member->value);
    if (component.kind != JsonKind::Object) return WrongType(component, componentPath, "an object");
    // Both, because the loop below also visits every member, repeated or not.
    Duplicates(component, componentPath, [](const std::string&) { return Repeat::Both; });
    for (const JsonMember& item : component.members) {
      const std::string key = LoaderText(item.key);
      // Besides "name" and "default", any key is taken as an interface. So there is no list of
      // known members to check against, and misspelt keys are looked for in Interface().
      if (key == "name") continue;
      if (key == "default") {
        Defaults(tree_.at(item.value), Child(componentPath, key));
      } else {
        Interface(item, key, componentPath);
      }
    }
  }

  void Defaults(const JsonValue& defaults, const std::string& path) {
    if (defaults.kind != JsonKind::Object) return WrongType(defaults, path, "an object");
    // Last: for a package listed twice, the later list stands.
    Duplicates(defaults, path, [](const std::string&) { return Repeat::Last; });
    for (const JsonMember& member : defaults.members) {
      const std::string package = LoaderText(member.key);
      const std::string memberPath = Child(path, package);
      // The empty name is let through, because interfaces without a dot belong to the package of
      // that name and its defaults can apply to them.
      const std::string problem = package.empty() ? std::string() : DottedNameProblem(package);
      if (!problem.empty()) {
        Error(member.keyOffset, memberPath, "package-key",
              Quoted(package) + " cannot be a package name (" + problem +
                  "): no interface belongs to it, so these defaults never apply");
      }
      const Mention mention = MentionOf(member.keyOffset, memberPath);
      Remember(declarations_.defaults, package, mention);
      // Defaults alone are enough to declare a package, so the name goes into both maps.
      Remember(declarations_.packages, package, mention);
      StringArray(tree_.at(member.value), memberPath, true);
    }
  }

  // Judges the key, records it, then goes through the methods. At most one finding is given about
  // the key: a likely misspelling first, then a malformed name, then a missing package part.
  void Interface(const JsonMember& item, const std::string& key, const std::string& componentPath) {
    const std::string path = Child(componentPath, key);
    const bool hasDot = key.find('.') != std::string::npos;
    // Only a key without a dot can be a misspelt "default" or "name"; "defaults", for example,
    // would otherwise pass as an interface.
    const std::string meant = hasDot ? std::string() : ClosestName(key, {"default", "name"});
    const std::string problem = DottedNameProblem(key);
    if (!meant.empty()) {
      Error(item.keyOffset, path, "interface-key",
            Quoted(key) + " is read as an interface of the package named by the empty text, not " +
                "as " + Quoted(meant) + " (did you mean " + Quoted(meant) + "?)");
    } else if (!problem.empty()) {
      Error(item.keyOffset, path, "interface-key",
            Quoted(key) + " cannot be an interface identifier (" + problem +
                "): its operations are keyed " + key + ".METHOD, which no call names");
    } else if (!hasDot) {
      Warning(item.keyOffset, path, "interface-without-package",
              Quoted(key) +
                  " has no package part: it belongs to the package named by the empty text, "
                  "whose defaults no \"default\" entry of a named package reaches");
    }
    // Recorded whatever was found about the key, as the loader takes it in all the same.
    const Mention mention = MentionOf(item.keyOffset, path);
    Remember(declarations_.interfaces, key, mention);
    // The library's own function names the package, so the name matches the one in the loaded
    // model. If the package already has a mention, that one stays.
    Remember(declarations_.packages, AuthzInfo::ExtractPackageName(key).to_string(), mention);

    const JsonValue& iface = tree_.at(item.value);
    if (iface.kind != JsonKind::Object) {
      return WrongType(iface, path, "an object of methods and parameter paths");
    }
    // Two rules in one object: for a plain method "m" the later list replaces the earlier, for a
    // path such as "m.a" the first one stays.
    Duplicates(iface, path, [](const std::string& name) {
      return name.find('.') == std::string::npos ? Repeat::Last : Repeat::First;
    });
    for (const JsonMember& member : iface.members) {
      const std::string name = LoaderText(member.key);
      const std::string memberPath = Child(path, name);
      // Comes before the name is judged, so the list is checked and its privileges recorded even
      // under a faulty method name.
      StringArray(tree_.at(member.value), memberPath, true);
      const std::size_t dot = name.find('.');
      // For "m.a.b" the method is "m" and the path "a.b". Without a dot, substr gets npos and
      // takes the whole name.
      const std::string method = name.substr(0, dot);
      const std::string methodProblem = method.empty() ? "it is empty" : DottedNameProblem(method);
      if (!methodProblem.empty()) {
        Error(member.keyOffset, memberPath, "method-key",
              "the method name " + Quoted(method) + " of " + Quoted(name) +
                  " cannot be a method name (" + methodProblem + "): no call names the operation " +
                  key + "." + method);
        continue;
      }
      // A plain method name binds its privileges to the whole operation and has no path to walk.
      if (dot == std::string::npos) continue;
      Path(member, name, method, name.substr(dot + 1), memberPath);
    }
  }

  // The two hopeless outcomes return before any field is recorded, so the search for misspelt
  // fields compares just paths that can reach a value.
  void Path(const JsonMember& member, const std::string& name, const std::string& method,
            const std::string& afterMethod, const std::string& memberPath) {
    // The caller comes here only when the name has a dot, hence true; NoArgument then means that
    // the name ends with that dot, as in "m.".
    const PathOutcome outcome = SimulatePath(afterMethod, true);
    switch (outcome.kind) {
      case PathOutcome::NoArgument:
        Error(member.keyOffset, memberPath, "path-syntax",
              "the parameter path " + Quoted(name) + " has nothing after the method name: " +
                  "every call of " + Quoted(method) + " is refused (\"there is no methodName\")");
        return;
      case PathOutcome::NeverReaches:
        Error(member.keyOffset, memberPath, "path-syntax",
              "the parameter path " + Quoted(name) + " can never reach a value: it holds " +
                  outcome.reason + ", so the privileges bound to it are never required");
        return;
      case PathOutcome::Reaches:
        break;
    }
    // For "m.a..b" the walk looked up "a" and "b", so the message proposes "m.a.b".
    if (outcome.skipsEmptySegment) {
      Warning(member.keyOffset, memberPath, "path-empty-segment",
              "the parameter path " + Quoted(name) +
                  " has an empty segment, which the walk skips (it reads as " +
                  Quoted(method + "." + Joined(outcome.fields)) + "); write it that way");
    }
    if (outcome.continuesAfterKey) {
      Warning(member.keyOffset, memberPath, "path-syntax",
              "the parameter path " + Quoted(name) +
                  " goes on after \"#key\": map keys are texts, so it reaches a value only "
                  "where the entries are structures with a field \"key\"");
    }
    // One entry per field, all with the place of the whole key. A field that occurs twice in one
    // path is thus counted twice and is not taken for a misspelling.
    for (const std::string& field : outcome.fields) {
      SegmentUse use;
      use.segment = field;
      use.fullPath = name;
      use.mention = MentionOf(member.keyOffset, memberPath);
      declarations_.segments.push_back(std::move(use));
    }
  }
  static std::string Joined(const std::vector<std::string>& fields) {
    std::string joined;
    for (const std::string& field : fields) joined += (joined.empty() ? "" : ".") + field;
    return joined;
  }

  // --- the authentication section --------------------------------------------------------------
  void AuthenticationSection(const JsonValue& section, const std::string& path) {
    // Goes over the component twice: first to learn where schemes are defined, then in member
    // order to see what is defined at each point.
    if (section.kind != JsonKind::Object) return WrongType(section, path, "an object");
    const JsonMember* member = Component(section, path, "authentication");
    if (member == nullptr) return;
    const std::string componentPath = Child(path, LoaderText(member->key));
    const JsonValue& component = tree_.at(member->value);
    if (component.kind != JsonKind::Object) return WrongType(component, componentPath, "an object");
    // Here the members are a fixed set, so an unlisted one is worth a finding; in the privilege
    // section it would be an interface.
    Unknown(component, componentPath, {"name", "schemes", "packages", "services", "operations"});
    Duplicates(component, componentPath, [](const std::string&) { return Repeat::Both; });

    // Where each scheme name is defined last, to tell a name used before
    // its definition from one never defined.
    std::map<std::string, std::size_t> lastDefinition;
    std::vector<std::string> allNames;
    for (std::size_t i = 0; i < component.members.size(); ++i) {
      const JsonMember& item = component.members[i];
      const JsonValue& value = tree_.at(item.value);
      if (LoaderText(item.key) != "schemes" || value.kind != JsonKind::Object) continue;
      for (const JsonMember& scheme : value.members) {
        // The position is the index of the "schemes" member in the component. If that member is
        // repeated, the later index overwrites the earlier.
        lastDefinition[LoaderText(scheme.key)] = i;
        // Holds every name, also those without an identifier, as candidates for suggestions.
        allNames.push_back(LoaderText(scheme.key));
      }
    }
    std::map<std::string, std::string> dictionary;  // as the loader holds it at each member
    // Follows the order of the members on purpose: a level is judged against the schemes read so
    // far, not against all of them.
    for (std::size_t i = 0; i < component.members.size(); ++i) {
      const JsonMember& item = component.members[i];
      const std::string key = LoaderText(item.key);
      const JsonValue& value = tree_.at(item.value);
      const std::string itemPath = Child(componentPath, key);
      if (key == "schemes") {
        Schemes(value, itemPath, dictionary);
        continue;
      }
      int level = -1;
      for (int l = 0; l < 3; ++l) {
        if (key == kLevelNames[l]) level = l;
      }
      // "name" and unknown members end here; the unknown ones were reported above.
      if (level < 0) continue;
      Level(value, itemPath, level, i, dictionary, lastDefinition, allNames);
    }
  }

  // Adds to the dictionary what one "schemes" member defines. A later definition of a name
  // replaces the earlier, also one from an earlier "schemes" member.
  void Schemes(const JsonValue& schemes, const std::string& path,
               std::map<std::string, std::string>& dictionary) {
    if (schemes.kind != JsonKind::Object) return WrongType(schemes, path, "an object");
    Duplicates(schemes, path, [](const std::string&) { return Repeat::Last; });
    for (const JsonMember& member : schemes.members) {
      const std::string name = LoaderText(member.key);
      const std::string schemePath = Child(path, name);
      const JsonValue& definition = tree_.at(member.value);
      if (definition.kind != JsonKind::Object) {
        WrongType(definition, schemePath, "an object");
        continue;
      }
      Unknown(definition, schemePath, {"authenticationScheme"});
      Duplicates(definition, schemePath, [](const std::string&) { return Repeat::Last; });
      bool defined = false;
      std::string identifier;
      // Goes through all fields instead of taking the first, so that with a repeated identifier
      // the last text wins, as the rule above says.
      for (const JsonMember& field : definition.members) {
        if (LoaderText(field.key) != "authenticationScheme") continue;
        const JsonValue& text = tree_.at(field.value);
        if (text.kind != JsonKind::String) {
          WrongType(text, Child(schemePath, "authenticationScheme"), "a string");
          continue;
        }
        defined = true;
        identifier = LoaderText(text.text);
      }
      // The dictionary is left alone, so an earlier definition of the same name stays in force.
      if (!defined) {
        Warning(member.keyOffset, schemePath, "scheme-without-identifier",
                "scheme " + Quoted(name) +
                    " has no \"authenticationScheme\": it defines nothing, and a level that "
                    "uses it fails to load");
        continue;
      }
      if (identifier.empty()) {
        Warning(member.keyOffset, schemePath, "scheme-without-identifier",
                "scheme " + Quoted(name) +
                    " has an empty \"authenticationScheme\", which counts as undefined: a "
                    "level that uses it fails to load");
      }
      // An empty identifier is stored as well; SchemeUse() can then tell a name defined as empty
      // from one that was never defined.
      dictionary[name] = identifier;
    }
  }

  // `position` is the index of this level in the component, and `dictionary` holds the schemes
  // defined up to there; both are handed on to SchemeUse().
  void Level(const JsonValue& level, const std::string& path, int levelIndex, std::size_t position,
             const std::map<std::string, std::string>& dictionary,
             const std::map<std::string, std::size_t>& lastDefinition,
             const std::vector<std::string>& allNames) {
    if (level.kind != JsonKind::Object) return WrongType(level, path, "an object");
    // Repeating a key loses nothing, since the lists are joined, so it gives a warning at most.
    Duplicates(level, path, [](const std::string&) { return Repeat::Concatenated; });
    const char* const levelName = kLevelNames[levelIndex];
    for (const JsonMember& member : level.members) {
      const std::string name = LoaderText(member.key);
      const std::string memberPath = Child(path, name);
      // Recorded before any check, as the checks over all documents look up the place of a key
      // here even when its list has problems.
      Remember(declarations_.levelKeys[levelIndex], name, MentionOf(member.keyOffset, memberPath));
      const std::string problem = DottedNameProblem(name);
      if (!problem.empty()) {
        Error(member.keyOffset, memberPath, "level-key",
              Quoted(name) + " cannot be a name of \"" + levelName + "\" (" + problem +
                  "): no call matches it");
      } else if (levelIndex == 0 && name.find('.') == std::string::npos) {
        Warning(member.keyOffset, memberPath, "level-key",
                Quoted(name) + " has no \".\": an operation is named INTERFACE.METHOD");
      }
      const JsonValue& list = tree_.at(member.value);
      if (list.kind != JsonKind::Array) {
        WrongType(list, memberPath, "an array of scheme names");
        // Goes on with the next key, so one wrong list does not hide findings in the others.
        continue;
      }
      for (std::size_t k = 0; k < list.elements.size(); ++k) {
        const JsonValue& element = tree_.at(list.elements[k]);
        const std::string elementPath = Element(memberPath, k + 1);
        if (element.kind != JsonKind::String) {
          WrongType(element, elementPath, "a string");
          continue;
        }
        SchemeUse(element, LoaderText(element.text), elementPath, levelIndex, position, dictionary,
                  lastDefinition, allNames, name);
      }
    }
  }

  // Sorts a use into one of four cases, and the order matters: defined and usable, defined too
  // late, defined as empty, not defined. Each use gets one finding at most.
  void SchemeUse(const JsonValue& element, const std::string& scheme, const std::string& path,
                 int levelIndex, std::size_t position,
                 const std::map<std::string, std::string>& dictionary,
                 const std::map<std::string, std::size_t>& lastDefinition,
                 const std::vector<std::string>& allNames, const std::string& name) {
    const auto found = dictionary.find(scheme);
    if (found != dictionary.end() && !found->second.empty()) {
      // The scheme may have any name, so its identifier is compared. Level 0, "operations", may
      // use it; with no identifier configured there is nothing to compare.
      if (levelIndex != 0 && !options_.noAuthenticationScheme.empty() &&
          found->second == options_.noAuthenticationScheme) {
        Error(element.offset, path, "anonymous-above-operation",
              "the no-authentication scheme " + Quoted(scheme) +
                  " is allowed on operations only, "
                  "not for " +
                  Quoted(name) + " in \"" + kLevelNames[levelIndex] + "\": the load fails");
      }
      return;
    }
    const auto later = lastDefinition.find(scheme);
    // With "operations" at index 0 and "schemes" at index 2, a name from there has 2 > 0 and is
    // reported as used too early. This comes before the empty case, because a later definition is
    // the more helpful hint.
    if (later != lastDefinition.end() && later->second > position) {
      Error(element.offset, path, "scheme-after-use",
            "scheme " + Quoted(scheme) +
                " is used before the \"schemes\" member that defines "
                "it: the loader reads the component's members in order, so the name is undefined "
                "here and the load fails; put \"schemes\" first (zeto-authz fmt does)");
      return;
    }
    // The entry exists, and the first test has ruled out a filled one, so its identifier is empty.
    if (found != dictionary.end()) {
      Error(element.offset, path, "undefined-scheme",
            "scheme " + Quoted(scheme) +
                " is defined with an empty \"authenticationScheme\", which counts as undefined: "
                "the load fails");
      return;
    }
    // Also reached by a scheme that stands in an earlier "schemes" member but has no identifier,
    // as that one never got into the dictionary.
    Error(element.offset, path, "undefined-scheme",
          "scheme " + Quoted(scheme) + " is not defined in \"schemes\": the load fails" +
              DidYouMean(scheme, allNames, &budget_));
  }

  // Belongs to the caller and is shared by all documents of a run, so suggestions made here leave
  // less for later ones.
  SuggestionBudget& budget_;
  LintedDocument& document_;
  // Refers to the tree inside document_. The checks do not change the tree, so references to its
  // values stay valid throughout.
  const JsonTree& tree_;
  const LintOptions& options_;
  FindingSink& sink_;
  DocumentDeclarations& declarations_;
};

}  // namespace

// For a document that did not parse, the declarations stay empty: the checks over all documents
// then find no names in it.
void CheckMetadataDocument(LintedDocument& document, const LintOptions& options, FindingSink& sink,
                           DocumentDeclarations& declarations, SuggestionBudget& budget) {
  if (!document.parsed) return;
  MetadataChecker(document, options, sink, declarations, budget).Run();
}

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
