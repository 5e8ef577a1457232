// SPDX-License-Identifier: Apache-2.0
#include "cases_file.h"

#include <filesystem>
#include <utility>

#include "authorization.h"
#include "document_loading.h"
#include "framework/compound_values.h"
#include "input_value.h"
#include "json_tree.h"
#include "printable.h"
#include "tool_error.h"

namespace Zeto {
namespace Authz {
namespace Tool {

namespace {

// Reads one object of the file: every member must be known and given once.
class ObjectReader {
 public:
  // `where` begins every error ("cases.json: case 3 (\"no user\")").
  ObjectReader(const JsonNode& object, std::string where, std::set<std::string> known)
      : object_(object), where_(std::move(where)) {
    // Both checks run here, before a member is read, so later lookups by name are unambiguous. An
    // object with "expect" twice fails as given twice rather than having one of the two values win
    // silently.
    std::set<std::string> seen;
    for (const auto& member : object.members) {
      if (known.count(member.first) == 0)
        Fail("unknown member \"" + Printable(member.first) + "\"");
      if (!seen.insert(member.first).second) {
        Fail("member \"" + Printable(member.first) + "\" given twice");
      }
    }
  }

  // Being noreturn, it lets callers go on without a return of their own: Required dereferences
  // node straight after its null check.
  [[noreturn]] void Fail(const std::string& reason) const {
    throw ToolError(where_ + ": " + reason);
  }

  // Null means the member is absent. A member written as null is present, so "user": null reaches
  // Text and fails there for its kind instead of counting as no user.
  const JsonNode* Optional(const char* name) const { return object_.Find(name); }

  const JsonNode& Required(const char* name) const {
    const JsonNode* node = object_.Find(name);
    if (!node) Fail(std::string("\"") + name + "\" is missing");
    return *node;
  }

  // Never converts: a number or boolean where a string belongs is an error that names the kind
  // found.
  std::string Text(const char* name, const JsonNode& node) const {
    if (node.kind != JsonNode::Kind::String) {
      Fail(std::string("\"") + name + "\" must be a string, not " + KindName(node.kind));
    }
    return node.text;
  }

  // Keeps the order and repeats of the array. An empty array gives an empty vector, so a caller
  // that needs an entry checks for that itself.
  std::vector<std::string> Texts(const char* name, const JsonNode& node) const {
    if (node.kind != JsonNode::Kind::Array) {
      Fail(std::string("\"") + name + "\" must be an array of strings, not " + KindName(node.kind));
    }
    std::vector<std::string> texts;
    for (const JsonNode& element : node.elements) {
      if (element.kind != JsonNode::Kind::String) {
        Fail(std::string("\"") + name + "\" must hold strings only, not " + KindName(element.kind));
      }
      texts.push_back(element.text);
    }
    return texts;
  }

  const std::string& where() const { return where_; }

 private:
  // Only a reference: the node must outlive the reader. ReadCasesFile keeps its root alive on the
  // stack while the readers of the file and of its cases are in use.
  const JsonNode& object_;
  std::string where_;
};

// With base "suites", "../docs/p.json" becomes "docs/p.json". The normalization works on the text
// alone and does not consult the file system. A cases file named without a directory has an empty
// base, which leaves a relative name relative to the working directory.
std::string Relative(const std::filesystem::path& base, const std::string& file) {
  const std::filesystem::path path(file);
  if (path.is_absolute()) return file;
  return (base / path).lexically_normal().string();
}

// Checks one case completely before returning it, so the runner can use its fields without
// validating them again. number counts from 1 and identifies the case in errors even when it has
// no usable name.
TestCase ReadCase(const JsonNode& node, const std::string& file, std::size_t number) {
  std::string where = Printable(file) + ": case " + std::to_string(number);
  if (node.kind != JsonNode::Kind::Object) {
    throw ToolError(where + ": must be an object, not " + KindName(node.kind));
  }
  const JsonNode* name = node.Find("name");
  // Added before the reader is made, so that even an unknown-member error shows the name. A
  // missing or non-string name is passed over here and fails below when it is read.
  if (name && name->kind == JsonNode::Kind::String) where += " (\"" + Printable(name->text) + "\")";
  const ObjectReader reader(
      node, where,
      {"name", "operation", "user", "input", "expect", "error", "messages", "requireUser"});

  TestCase c;
  c.name = reader.Text("name", reader.Required("name"));
  c.operation = reader.Text("operation", reader.Required("operation"));
  // "shop.orders.Billing.charge" gives the interface "shop.orders.Billing" and the method
  // "charge".
  if (!SplitOperation(c.operation, c.interfaceName, c.methodName)) {
    reader.Fail("\"operation\" must be INTERFACE.METHOD, as in shop.orders.Billing.charge");
  }
  if (const JsonNode* user = reader.Optional("user")) {
    // Presence, not content, makes the caller authenticated: "user": "" sets hasUser with an empty
    // name.
    c.hasUser = true;
    c.user = reader.Text("user", *user);
  }
  if (const JsonNode* requireUser = reader.Optional("requireUser")) {
    if (requireUser->kind != JsonNode::Kind::Boolean) {
      reader.Fail("\"requireUser\" must be true or false, not " +
                  std::string(KindName(requireUser->kind)));
    }
    c.requireUser = requireUser->boolean;
  }
  if (const JsonNode* input = reader.Optional("input")) {
    std::string error;
    c.input = ToInputValue(*input, "input", error);
    if (!c.input) reader.Fail(error);
  } else {
    c.input = Data::StructValue::GetInstance(std::string());
  }
  const std::string expect = reader.Text("expect", reader.Required("expect"));
  if (expect != "allowed" && expect != "refused") {
    reader.Fail("\"expect\" must be \"allowed\" or \"refused\"");
  }
  c.expectAllowed = expect == "allowed";
  if (const JsonNode* error = reader.Optional("error")) {
    // An allowed decision has no error to compare, so such an expectation could not be met; it is
    // refused while reading, as are messages below.
    if (c.expectAllowed)
      reader.Fail("\"error\" is given for a call that is expected to be allowed");
    c.hasError = true;
    c.error = reader.Text("error", *error);
    // A decision may carry another error's name, but a case can expect only these two.
    if (c.error != "Unauthorized" && c.error != "OperationNotFound") {
      reader.Fail("\"error\" must be \"Unauthorized\" or \"OperationNotFound\"");
    }
  }
  if (const JsonNode* messages = reader.Optional("messages")) {
    if (c.expectAllowed) {
      reader.Fail("\"messages\" are given for a call that is expected to be allowed");
    }
    // The flag separates "messages": [], which expects a refusal without messages, from a case
    // that leaves the member out and has its messages unchecked.
    c.hasMessages = true;
    c.messages = reader.Texts("messages", *messages);
  }
  return c;
}

}  // namespace

CasesFile ReadCasesFile(const std::string& path) {
  JsonNode root;
  std::string error;
  if (!ParseJson(ReadDocumentText(path), root, error)) {
    throw ToolError(Printable(path) + ": not valid JSON: " + error);
  }
  if (root.kind != JsonNode::Kind::Object) {
    throw ToolError(Printable(path) + ": the cases file must hold an object, not " +
                    KindName(root.kind));
  }
  // Checks the top-level members only; ReadCase makes a separate reader, with its own known names,
  // for the members of a case.
  const ObjectReader reader(
      root, Printable(path),
      {"metadata", "privileges", "noAuthenticationScheme", "anonymousOperations", "cases"});
  const std::filesystem::path base = std::filesystem::path(path).parent_path();
  CasesFile cases;
  for (const std::string& file : reader.Texts("metadata", reader.Required("metadata"))) {
    cases.metadataFiles.push_back(Relative(base, file));
  }
  for (const std::string& file : reader.Texts("privileges", reader.Required("privileges"))) {
    cases.privilegeFiles.push_back(Relative(base, file));
  }
  // Required above accepts an empty array, so the lists are checked for content here. Both
  // documents are needed to decide a call.
  if (cases.metadataFiles.empty()) reader.Fail("\"metadata\" names no file");
  if (cases.privilegeFiles.empty()) reader.Fail("\"privileges\" names no file");
  if (const JsonNode* scheme = reader.Optional("noAuthenticationScheme")) {
    cases.noAuthenticationScheme = reader.Text("noAuthenticationScheme", *scheme);
  }
  if (const JsonNode* anonymous = reader.Optional("anonymousOperations")) {
    for (const std::string& operation : reader.Texts("anonymousOperations", *anonymous)) {
      // Being a set, it merges repeated operations. The names are taken as written; they are not
      // split into interface and method as a case's operation is.
      cases.anonymousOperations.insert(operation);
    }
  }
  const JsonNode& list = reader.Required("cases");
  if (list.kind != JsonNode::Kind::Array) {
    reader.Fail("\"cases\" must be an array, not " + std::string(KindName(list.kind)));
  }
  // Case numbers start at 1: the element at index 2 is reported as case 3. An empty list passes
  // here; RunTest is what turns it into an error.
  for (std::size_t i = 0; i < list.elements.size(); ++i) {
    cases.cases.push_back(ReadCase(list.elements[i], path, i + 1));
  }
  return cases;
}

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
