// SPDX-License-Identifier: Apache-2.0
#include "authz/lint/formatter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/lint/same_model.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "lint/json_tree.h"
#include "lint/lint_context.h"

namespace Zeto {
namespace Authz {
namespace Lint {

namespace {

// Rewrites a JSON document in one fixed layout and refuses when the result would lose text or load
// to something else. The source is parsed into a tree, checked for trailing text and depth,
// reordered in place where a "schemes" member comes too late, and printed by Writer. The printed
// text and the untouched source are then both loaded and compared, so the reordering and the
// printing are checked together. Findings gather in one sink along the way and leave with the
// outcome, whether it is a success or a refusal.
constexpr std::size_t kWidth = 100;

void AppendString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and be taken for a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Six characters and the terminating null need seven bytes.
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The number of characters (not bytes) of a UTF-8 text.
std::size_t Columns(const std::string& text, std::size_t from) {
  std::size_t columns = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so a two-byte letter counts once.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

bool IsScalar(const JsonValue& value) {
  return value.kind != JsonKind::Array && value.kind != JsonKind::Object;
}

// Prints a tree with a stack of open containers in place of recursion. Open either writes a value
// whole or writes its opening bracket and pushes a frame; Write adds one child of the topmost
// frame per turn and closes the frame when none is left. An object serves for one Write, which
// moves the text out.
class Writer {
 public:
  explicit Writer(const JsonTree& tree) : tree_(tree) {}

  std::string Write() {
    Open(0, 0, 0, false);
    while (!stack_.empty()) {
      // A copy, not a reference: the stacked `next` is advanced below, while this one must keep
      // naming the child being written.
      const Frame frame = stack_.back();
      const JsonValue& value = tree_.at(frame.value);
      const bool object = value.kind == JsonKind::Object;
      const std::size_t count = object ? value.members.size() : value.elements.size();
      // Empty containers never get a frame, so the closing bracket always follows at least one
      // child and takes a line of its own.
      if (frame.next == count) {
        out_ += '\n';
        out_.append(frame.indent, ' ');
        out_ += object ? '}' : ']';
        stack_.pop_back();
        continue;
      }
      // Advanced before Open, which may push the child's frame and so change what back() is.
      stack_.back().next = frame.next + 1;
      if (frame.next > 0) out_ += ',';
      out_ += '\n';
      const std::size_t lineStart = out_.size();
      out_.append(frame.indent + 2, ' ');
      std::uint32_t child;
      if (object) {
        AppendString(out_, value.members[frame.next].key);
        out_ += ": ";
        child = value.members[frame.next].value;
      } else {
        child = value.elements[frame.next];
      }
      // The column counts the indentation, the key and the colon: a child under the key "id" at
      // indent 4 starts after 10 characters.
      Open(child, frame.indent + 2, Columns(out_, lineStart), !object);
    }
    out_ += '\n';
    return std::move(out_);
  }

 private:
  // `next` is the child to write next; `indent` is that of the line holding the opening bracket,
  // to which the closing bracket returns.
  struct Frame {
    std::uint32_t value;
    std::size_t next;
    std::size_t indent;
  };

  // Writes `index` at the current place (`column` characters into its
  // line): on one line when it may and fits, else opens it for the loop.
  void Open(std::uint32_t index, std::size_t indent, std::size_t column, bool arrayElement) {
    const JsonValue& value = tree_.at(index);
    if (IsScalar(value)) return Scalar(out_, value);
    if (value.members.empty() && value.elements.empty()) {
      out_ += value.kind == JsonKind::Object ? "{}" : "[]";
      return;
    }
    if (MayInline(value, arrayElement)) {
      std::string line;
      // With the child starting after 10 characters, a line of 89 still fits (10 + 89 + 1 = 100)
      // and one of 90 is opened over several lines.
      Inline(line, value);
      // The comma or bracket that may follow needs a column too.
      if (column + Columns(line, 0) + 1 <= kWidth) {
        out_ += line;
        return;
      }
    }
    out_ += value.kind == JsonKind::Object ? '{' : '[';
    stack_.push_back(Frame{index, 0, indent});
  }

  // Arrays of scalars; objects of scalars; as array elements, objects
  // whose members are scalars or arrays of scalars.
  bool MayInline(const JsonValue& value, bool arrayElement) const {
    if (value.kind == JsonKind::Array) {
      for (const std::uint32_t element : value.elements) {
        if (!IsScalar(tree_.at(element))) return false;
      }
      return true;
    }
    for (const JsonMember& member : value.members) {
      const JsonValue& child = tree_.at(member.value);
      if (IsScalar(child)) continue;
      // The nested call gets an array and so goes no deeper. As an array element {"a": [1, 2]} may
      // take one line; as the value of a member it may not, even when its inner array is empty.
      if (!arrayElement || child.kind != JsonKind::Array || !MayInline(child, false)) return false;
    }
    return true;
  }

  // One line; only for values MayInline accepts (two levels at most).
  void Inline(std::string& line, const JsonValue& value) const {
    if (IsScalar(value)) return Scalar(line, value);
    if (value.kind == JsonKind::Array) {
      line += '[';
      for (std::size_t i = 0; i < value.elements.size(); ++i) {
        if (i > 0) line += ", ";
        Scalar(line, tree_.at(value.elements[i]));
      }
      line += ']';
      return;
    }
    line += '{';
    for (std::size_t i = 0; i < value.members.size(); ++i) {
      if (i > 0) line += ", ";
      AppendString(line, value.members[i].key);
      line += ": ";
      Inline(line, tree_.at(value.members[i].value));  // a scalar or an array of scalars
    }
    line += '}';
  }

  static void Scalar(std::string& out, const JsonValue& value) {
    switch (value.kind) {
      case JsonKind::Null:
        out += "null";
        break;
      case JsonKind::Boolean:
        out += value.boolean ? "true" : "false";
        break;
      // The literal from the source, so 1.0 or 1e3 keeps its spelling.
      case JsonKind::Number:
        out += value.text;
        break;
      case JsonKind::String:
        AppendString(out, value.text);
        break;
      default:
        break;
    }
  }

  const JsonTree& tree_;
  std::string out_;
  std::vector<Frame> stack_;
};

// Deeper documents are refused: their indentation alone would be huge, and
// the formats need six levels.
constexpr std::size_t kMaxDepth = 100;

// The first value nested deeper than kMaxDepth, or null. Depths are
// computed in one pass: children come after their parent in the tree.
const JsonValue* FirstTooDeep(const JsonTree& tree) {
  // The root has depth 1 and scalars count too: a number inside 100 nested arrays has depth 101
  // and is refused.
  std::vector<std::size_t> depths(tree.values.size(), 1);
  for (std::size_t i = 0; i < tree.values.size(); ++i) {
    if (depths[i] > kMaxDepth) return &tree.values[i];
    for (const JsonMember& member : tree.values[i].members) depths[member.value] = depths[i] + 1;
    for (const std::uint32_t element : tree.values[i].elements) depths[element] = depths[i] + 1;
  }
  return nullptr;
}

// Expects a key already passed through LoaderText.
bool IsLevel(const std::string& key) {
  return key == "packages" || key == "services" || key == "operations";
}

// One formatting run over one document. The tree is changed in place and the findings are moved
// out, so each object serves for a single Run.
class Formatter {
 public:
  explicit Formatter(const SourceDocument& source) : source_(source), document_(source, 0) {}

  FormatOutcome Run() {
    FormatOutcome outcome;
    if (!ParseDocument(document_, sink_)) return Refused(outcome);
    // The only finding of a parse that succeeds: text after the root value,
    // which would be lost.
    std::vector<Finding> trailing = sink_.Take();
    // Take has emptied the sink, so the refusal goes straight into the outcome; Refused would
    // replace the findings with an empty list. What is a warning for the linter becomes an error
    // here, because the output would lack that text.
    if (!trailing.empty()) {
      Finding& refusal = trailing.front();
      refusal.severity = Severity::Error;
      refusal.message += ": the formatter would drop it, so the document is not formatted";
      outcome.findings.push_back(std::move(refusal));
      return outcome;
    }
    // Checked before anything is printed, as Writer indents two more spaces per level.
    if (const JsonValue* tooDeep = FirstTooDeep(document_.tree)) {
      sink_.Add(document_, tooDeep->offset, "", "fmt-too-deep", Severity::Error,
                "the document nests deeper than " + std::to_string(kMaxDepth) +
                    " levels: it is not formatted");
      return Refused(outcome);
    }
    // Must come before Writer, which prints members in the order the tree holds them.
    SchemesFirst();
    outcome.text = Writer(document_.tree).Write();
    // Judges the finished text. On a refusal the text is cleared, and a "schemes-moved" warning
    // added earlier is still handed out next to the error.
    if (!LoadsAlike(outcome.text)) {
      outcome.text.clear();
      sink_.Add(document_, 0, "", "fmt-changes-model", Severity::Error,
                "the formatted document would not load to the same model: it is not formatted");
      return Refused(outcome);
    }
    outcome.formatted = true;
    outcome.findings = sink_.Take();
    return outcome;
  }

 private:
  // Hands out everything the sink has gathered, so the finding that explains the refusal must be
  // added first.
  FormatOutcome& Refused(FormatOutcome& outcome) {
    outcome.formatted = false;
    outcome.findings = sink_.Take();
    return outcome;
  }

  // In every authentication component, moves the "schemes" members before
  // the level members, when that gives every level the identifiers it
  // already sees (no name redefined differently).
  void SchemesFirst() {
    JsonTree& tree = document_.tree;
    if (tree.root().kind != JsonKind::Object) return;
    for (const JsonMember& section : tree.root().members) {
      if (LoaderText(section.key) != "authentication") continue;
      const std::uint32_t sectionIndex = section.value;
      if (tree.at(sectionIndex).kind != JsonKind::Object) continue;
      for (const JsonMember& component : tree.at(sectionIndex).members) {
        const std::string key = LoaderText(component.key);
        if (key != "component" && key != "product") continue;
        if (tree.at(component.value).kind != JsonKind::Object) continue;
        // Reorder shuffles only the component's own members and adds no values to the tree, so the
        // loops over the section and the root stay valid.
        Reorder(component.value, "authentication / " + key);
      }
    }
  }

  // Works in two passes. The first builds the dictionary as it stands after all "schemes" members
  // and notes the first one that follows a level; the second replays the members in order and
  // compares what each level sees now with what it would see after the move.
  void Reorder(std::uint32_t componentIndex, const std::string& path) {
    JsonTree& tree = document_.tree;
    const std::vector<JsonMember>& members = tree.at(componentIndex).members;
    bool levelSeen = false;
    const JsonMember* lateSchemes = nullptr;  // the first "schemes" after a level
    std::map<std::string, std::string> final;
    for (const JsonMember& member : members) {
      const std::string key = LoaderText(member.key);
      if (IsLevel(key)) levelSeen = true;
      if (key != "schemes") continue;
      if (levelSeen && lateSchemes == nullptr) lateSchemes = &member;
      Define(member.value, final);
    }
    // Every "schemes" already precedes the levels, or there is none: no change and no finding.
    if (lateSchemes == nullptr) return;
    // Every name a level uses must stand for the same identifier as before.
    std::map<std::string, std::string> sofar;
    for (const JsonMember& member : members) {
      const std::string key = LoaderText(member.key);
      if (key == "schemes") Define(member.value, sofar);
      if (!IsLevel(key) || tree.at(member.value).kind != JsonKind::Object) continue;
      for (const JsonMember& name : tree.at(member.value).members) {
        const JsonValue& list = tree.at(name.value);
        if (list.kind != JsonKind::Array) continue;
        for (const std::uint32_t element : list.elements) {
          const std::string scheme = LoaderText(tree.at(element).text);
          const auto seen = sofar.find(scheme);
          // A name not defined so far is no obstacle, since the move can only supply it. If "a"
          // stands for X before a level that uses it and a later "schemes" makes it Y, the move
          // would turn X into Y, so it is given up. Names in `sofar` are also in `final`, as both
          // come from the same members, so the lookup inserts nothing.
          if (seen != sofar.end() && seen->second != final[scheme]) {
            sink_.Add(document_, lateSchemes->keyOffset, Child(path, "schemes"),
                      "schemes-not-moved", Severity::Warning,
                      "\"schemes\" follows a level that uses it, but is not moved first: scheme " +
                          std::string("\"") + scheme +
                          "\" is defined twice, so the levels before and after the later "
                          "definition see different identifiers");
            // Nothing has been moved yet, so the component keeps its order and gets this one
            // warning.
            return;
          }
        }
      }
    }
    // Reported before the partition: lateSchemes points into the vector about to be shuffled and
    // would name another member afterwards.
    sink_.Add(document_, lateSchemes->keyOffset, Child(path, "schemes"), "schemes-moved",
              Severity::Warning,
              "\"schemes\" moved before the levels that use it: the loader reads the members in "
              "order and needs the scheme names defined first");
    std::vector<JsonMember>& reordered = tree.values[componentIndex].members;
    // Stability keeps several "schemes" members in their order, so the later definition of a name
    // still wins, and leaves the other members in theirs: operations, schemes, services becomes
    // schemes, operations, services.
    std::stable_partition(reordered.begin(), reordered.end(), [](const JsonMember& member) {
      return LoaderText(member.key) == "schemes";
    });
  }

  // The loader's dictionary after one "schemes" member.
  void Define(std::uint32_t schemesIndex, std::map<std::string, std::string>& dictionary) const {
    const JsonTree& tree = document_.tree;
    if (tree.at(schemesIndex).kind != JsonKind::Object) return;
    for (const JsonMember& scheme : tree.at(schemesIndex).members) {
      const JsonValue& definition = tree.at(scheme.value);
      if (definition.kind != JsonKind::Object) continue;
      for (const JsonMember& field : definition.members) {
        if (LoaderText(field.key) != "authenticationScheme") continue;
        if (tree.at(field.value).kind != JsonKind::String) continue;
        // Overwrites, so the last definition of a name counts; called member by member, the
        // dictionary grows as the document is read.
        dictionary[LoaderText(scheme.key)] = LoaderText(tree.at(field.value).text);
      }
    }
  }

  // Whether the formatted text loads as the original does: the same result
  // and, when the original loads, the same model or privilege map.
  bool LoadsAlike(const std::string& formatted) const {
    // The root's kind picks the loader: an array is read as privileges, all else as authorization
    // metadata.
    const JsonKind kind = document_.tree.root().kind;
    // Reads the source text and not the tree, which may have been reordered by now.
    std::istringstream before(source_.text);
    std::istringstream after(formatted);
    if (kind == JsonKind::Array) {
      PrivilegeMap a;
      PrivilegeMap b;
      const bool loadedBefore = AuthzDataJsonParser::Load(before, a);
      const bool loadedAfter = AuthzDataJsonParser::Load(after, b);
      // An original that does not load has no result to preserve, so its formatted text is
      // accepted whether it loads or not.
      return !loadedBefore || (loadedAfter && SamePrivileges(a, b));
    }
    auto a = std::make_shared<AuthzInfo>();
    auto b = std::make_shared<AuthzInfo>();
    const bool loadedBefore = Metadata::LoadAuthzInfoMetadata::Load(before, a, nullptr);
    const bool loadedAfter = Metadata::LoadAuthzInfoMetadata::Load(after, b, nullptr);
    return !loadedBefore || (loadedAfter && SameModel(*a, *b));
  }

  // Held by reference, so the document must outlive the formatter.
  const SourceDocument& source_;
  LintedDocument document_;
  FindingSink sink_;
};

}  // namespace

FormatOutcome FormatDocument(const SourceDocument& document) { return Formatter(document).Run(); }

}  // namespace Lint
}  // namespace Authz
}  // namespace Zeto
