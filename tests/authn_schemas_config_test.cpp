// SPDX-License-Identifier: Apache-2.0
#include "authz/authn_schemas_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Zeto::Authz::AuthnSchemasConfig;

// Checks how an AuthnSchemasConfig finds the scheme list for an operation name, and how the last
// dotted segment is cut off a name. Make turns a flat list of level and key pairs into a filled
// config; the table-driven test looks up one operation per row and compares what comes back, while
// the other two tests call the class directly. The enumerators index the two arrays in Make, so
// their order must match the order of those arrays.
enum Level { kOperation, kService, kPackage };

struct Entry {
  Level level;
  std::string key;
};

// Each declared key accepts one scheme named after its level and key, so the
// result shows which entry won.
AuthnSchemasConfig Make(const std::vector<Entry>& entries) {
  AuthnSchemasConfig config;
  for (const Entry& entry : entries) {
    static const char* const prefix[] = {"op:", "svc:", "pkg:"};
    // Points into the local config, so it is built again inside the loop and must not outlive it.
    // For {kService, "Disks"} the index is 1, which stores serviceSchemes["Disks"] =
    // {"svc:Disks"}. The assignment overwrites, so a key given twice at one level would keep one
    // scheme, not two.
    AuthnSchemasConfig::SchemeTable* table[] = {&config.operationSchemes, &config.serviceSchemes,
                                                &config.packageSchemes};
    (*table[entry.level])[entry.key] = {prefix[entry.level] + entry.key};
  }
  return config;
}

TEST(AuthnSchemasConfigTest, FindSchemaTakesTheMostSpecificLevel) {
  const struct {
    const char* name;
    std::vector<Entry> entries;
    const char* operation;
    const char* found;  // null: nothing found
  } cases[] = {
      {"operation first",
       {{kOperation, "a.b.c.Disks.list"}, {kService, "a.b.c.Disks"}, {kPackage, "a.b.c"}},
       "a.b.c.Disks.list",
       "op:a.b.c.Disks.list"},
      {"then service",
       {{kService, "a.b.c.Disks"}, {kPackage, "a.b.c"}},
       "a.b.c.Disks.list",
       "svc:a.b.c.Disks"},
      {"then longest package prefix",
       {{kPackage, "a"}, {kPackage, "a.b"}},
       "a.b.c.Disks.list",
       "pkg:a.b"},
      {"any ancestor package", {{kPackage, "a"}}, "a.b.c.Disks.list", "pkg:a"},
      {"interface never as package", {{kPackage, "a.b.c.Disks"}}, "a.b.c.Disks.list", nullptr},
      {"empty prefix never as package", {{kPackage, ""}}, "a.b.c.Disks.list", nullptr},
      {"operation not as service", {{kService, "a.b.c.Disks.list"}}, "a.b.c.Disks.list", nullptr},
      {"service not as operation", {{kOperation, "a.b.c.Disks"}}, "a.b.c.Disks.list", nullptr},
      {"prefix by segment, not by text", {{kPackage, "a.b.c"}}, "a.b.cd.Disks.list", nullptr},
      {"case-sensitive", {{kOperation, "a.b.c.disks.list"}}, "a.b.c.Disks.list", nullptr},
      {"top-level interface, service", {{kService, "Disks"}}, "Disks.list", "svc:Disks"},
      {"top-level interface, no package", {{kPackage, "Disks"}}, "Disks.list", nullptr},
      {"no dot: empty service key tried", {{kService, ""}}, "list", "svc:"},
      {"no dot: operation", {{kOperation, "list"}}, "list", "op:list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AuthnSchemasConfig config = Make(c.entries);
    // The list starts out non-empty so that a miss, a replaced list and an appended list all give
    // different results.
    std::vector<std::string> schemes = {"before"};
    const bool found = config.FindSchema(c.operation, schemes);
    if (c.found == nullptr) {
      EXPECT_FALSE(found);
      EXPECT_EQ(std::vector<std::string>({"before"}), schemes);  // untouched
    } else {
      EXPECT_TRUE(found);
      EXPECT_EQ(std::vector<std::string>({c.found}), schemes);  // replaced, not appended
    }
  }
}

TEST(AuthnSchemasConfigTest, FindSchemaCopiesTheWholeList) {
  AuthnSchemasConfig config;
  // Two schemes, because the one-element lists of the table above could not show a lost tail or a
  // changed order.
  config.serviceSchemes["a.Disks"] = {"basic", "token"};
  std::vector<std::string> schemes;
  ASSERT_TRUE(config.FindSchema("a.Disks.list", schemes));
  EXPECT_EQ(std::vector<std::string>({"basic", "token"}), schemes);
}

TEST(AuthnSchemasConfigTest, TrimLastTokenDropsTheLastSegment) {
  // The cut takes the last dot along with the text after it. So "a..b" keeps its first dot and
  // gives "a.", while ".a" gives an empty text, the same result as a name without a dot.
  const struct {
    const char* name;
    const char* trimmed;
  } cases[] = {
      {"a.b.c", "a.b"}, {"a.b", "a"}, {"a.", "a"},    {".a", ""},
      {"abc", ""},      {"", ""},     {"a..b", "a."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.trimmed, AuthnSchemasConfig::TrimLastToken(c.name).to_string());
  }
}

}  // namespace
