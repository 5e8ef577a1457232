// SPDX-License-Identifier: Apache-2.0
#include "authz/metadata/find_member.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace {

using Zeto::Authz::Metadata::FindMember;

TEST(FindMemberTest, FirstMemberOfTheNameWins) {
  rapidjson::Document object;
  // In the raw string the escape reaches the parser undecoded, so rapidjson itself stores a name
  // of three characters with a NUL in the middle.
  object.Parse(R"({"a": 1, "ab": 2, "a": 3, "b\u0000x": 4, "": 5})");
  ASSERT_TRUE(object.IsObject());
  // The lookup returns MemberEnd() when nothing matches, and that must not be dereferenced, so the
  // fatal assertion comes before the reads through it.
  ASSERT_NE(object.MemberEnd(), FindMember(object, "a"));
  EXPECT_EQ(1, FindMember(object, "a")->value.GetInt());
  EXPECT_EQ(2, FindMember(object, "ab")->value.GetInt());
  // Names compare as NUL-terminated texts: "b\u0000x" is the name "b".
  ASSERT_NE(object.MemberEnd(), FindMember(object, "b"));
  EXPECT_EQ(4, FindMember(object, "b")->value.GetInt());
  EXPECT_EQ(5, FindMember(object, "")->value.GetInt());
  EXPECT_EQ(object.MemberEnd(), FindMember(object, "A"));
  EXPECT_EQ(object.MemberEnd(), FindMember(object, "abc"));

  rapidjson::Document empty;
  empty.Parse("{}");
  EXPECT_EQ(empty.MemberEnd(), FindMember(empty, "a"));
}

}  // namespace
