// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_log.h"

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "authz/method_collection_privilege.h"
#include "authz/observe/decision_counters.h"
#include "authz/observe/decision_fan_out.h"
#include "authz/observe/decision_json.h"
#include "shop_model.h"

namespace {

using Zeto::Authz::MethodCollectionPrivilege;
using Zeto::Authz::Observe::CandidateDecision;
using Zeto::Authz::Observe::DecisionFilter;
using Zeto::Authz::Observe::DecisionLog;
using Zeto::Authz::Observe::DecisionLogOptions;
using Zeto::Authz::Observe::DecisionOutcome;
using Zeto::Authz::Observe::DecisionRecord;
using Zeto::Authz::Observe::RequirementSource;
using Zeto::Authz::Observe::SourceOf;

// Checks the log that writes each decision as a JSON object on a line of its own, and the pieces
// around it: string escaping, the fan-out that passes a record to several observers, and the rule
// that tells where a requirement came from. The log tests write to a string stream, split it with
// Lines and parse each line again, so they compare values and not formatting. Records refer to
// requirements, candidate and model by pointer, so the tests keep those objects alive until
// OnDecision has returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Logs two opposite records: a refusal with all details filled in, and a forwarded call with as
// few as possible. Together they show which members are written and which are left out.
TEST(DecisionLogTest, WritesOneParsableObjectPerDecisionWithIdTimeAndRecord) {
  const auto model = ShopModel::MakeModel();
  // The first requirement concerns the operation itself and has an empty path. The second concerns
  // the object acct-7, found at a path in the request.
  const std::vector<MethodCollectionPrivilege> requirements = {
      {"shop.orders.Billing.charge", "shop.orders.Billing.charge", "", ShopModel::Privs({"B"})},
      {"acct-7", "shop.orders.Billing.charge", "charge.spec.account", ShopModel::Privs({"A"})}};
  const std::vector<MethodCollectionPrivilege> missing = {requirements[1]};
  // The candidate allows what the record refuses, which the log must report as the direction
  // newly_allowed.
  CandidateDecision candidate{DecisionOutcome::Allowed, "", &requirements, nullptr, model.get()};

  std::ostringstream out;
  DecisionLog log(out, DecisionLogOptions{"run1", false});
  DecisionRecord refused;
  refused.operation = "shop.orders.Billing.charge";
  refused.user = "bob";
  refused.outcome = DecisionOutcome::Unauthorized;
  refused.reasonId = "zeto.authz.error.no.privs";
  refused.requirements = &requirements;
  refused.missing = &missing;
  refused.elapsed = std::chrono::nanoseconds(1500);
  refused.model = model.get();
  refused.candidate = &candidate;
  log.OnDecision(refused);
  DecisionRecord forwarded;
  forwarded.filter = DecisionFilter::RequireUser;
  forwarded.operation = "shop.orders.Billing.status";
  forwarded.outcome = DecisionOutcome::NothingRequired;
  log.OnDecision(forwarded);

  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(2u, lines.size()) << out.str();
  rapidjson::Document first;
  // Parsing has to succeed before the members are read, because RapidJSON asserts when a member is
  // looked up in something that is not an object.
  ASSERT_FALSE(first.Parse(lines[0].c_str()).HasParseError()) << lines[0];
  // The id is the prefix from the options, a dash and a counter padded to sixteen characters. It
  // starts at zero and goes up by one, so the second line ends in 1.
  EXPECT_STREQ("run1-0000000000000000", first["id"].GetString());
  EXPECT_TRUE(std::regex_match(first["time"].GetString(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)")))
      << first["time"].GetString();
  EXPECT_STREQ("authz", first["filter"].GetString());
  EXPECT_STREQ("bob", first["user"].GetString());
  EXPECT_STREQ("unauthorized", first["outcome"].GetString());
  EXPECT_STREQ("refused", first["verdict"].GetString());
  EXPECT_STREQ("zeto.authz.error.no.privs", first["reason"].GetString());
  ASSERT_EQ(2u, first["requirements"].Size());
  EXPECT_STREQ("operation", first["requirements"][0]["source"].GetString());
  // An empty path is left out altogether, not written as an empty string.
  EXPECT_FALSE(first["requirements"][0].HasMember("path"));
  EXPECT_STREQ("acct-7", first["requirements"][1]["object"].GetString());
  EXPECT_STREQ("charge.spec.account", first["requirements"][1]["path"].GetString());
  EXPECT_STREQ("A", first["missing"][0]["privileges"][0].GetString());
  EXPECT_EQ(1500, first["elapsedNs"].GetInt64());
  EXPECT_STREQ("newly_allowed", first["candidate"]["direction"].GetString());
  EXPECT_STREQ("allowed", first["candidate"]["outcome"].GetString());

  rapidjson::Document second;
  ASSERT_FALSE(second.Parse(lines[1].c_str()).HasParseError()) << lines[1];
  EXPECT_STREQ("run1-0000000000000001", second["id"].GetString());
  EXPECT_STREQ("require_user", second["filter"].GetString());
  // A missing user is still written, as null, whereas the other unset members checked below do not
  // appear at all.
  EXPECT_TRUE(second["user"].IsNull());
  EXPECT_STREQ("forwarded", second["verdict"].GetString());
  for (const char* absent : {"reason", "requirements", "missing", "candidate"}) {
    EXPECT_FALSE(second.HasMember(absent)) << absent;
  }
}

// Valid UTF-8, control characters and embedded nulls must come back unchanged. Each byte that is
// not part of a valid sequence becomes one replacement character (ef bf bd): the cut sequence e2
// 82 gives two of them, the surrogate ed a0 80 three.
TEST(DecisionLogTest, AnyBytesInTextsStillGiveValidJson) {
  const struct {
    std::string text;
    std::string parsed;
  } cases[] = {
      {"plain", "plain"},
      {"quote\" backslash\\ slash/", "quote\" backslash\\ slash/"},
      {"line\nfeed\ttab\x01\x7f", "line\nfeed\ttab\x01\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"bad\xff lead", "bad\xef\xbf\xbd lead"},
      {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {std::string("nul\0in", 6), std::string("nul\0in", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parsed);
    std::string json;
    Zeto::Authz::Observe::AppendJsonString(json, c.text);
    rapidjson::Document document;
    // By default RapidJSON does not check the encoding of strings. The flag makes it reject
    // invalid UTF-8, so a bad byte that slipped through fails here.
    ASSERT_FALSE(document.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str(), json.size())
                     .HasParseError())
        << json;
    // The length is passed along because a C string would end at the embedded null and give "nul"
    // instead of all six characters.
    EXPECT_EQ(c.parsed, std::string(document.GetString(), document.GetStringLength()));
  }
}

TEST(DecisionLogTest, AFailingStreamLosesTheLineNotTheCall) {
  // A stream that throws on failure, already failed.
  std::ostringstream sink;
  // Exceptions are still off at this point, so setting the bit only marks the stream as failed.
  sink.setstate(std::ios::badbit);
  DecisionLog log(sink);
  DecisionRecord record;
  record.operation = "a.B.c";
  EXPECT_NO_THROW(log.OnDecision(record));
  // Turning exceptions on for a stream that has already failed throws at once, but the new mask is
  // kept. Catching that exception leaves a stream that throws on failure for the second call.
  try {
    sink.exceptions(std::ios::badbit);
  } catch (const std::ios::failure&) {
  }
  EXPECT_NO_THROW(log.OnDecision(record));
  EXPECT_EQ("", sink.str());
}

// The logs want the elapsed time and the counters do not, so the mixed set must ask for it and the
// set with counters alone must not.
TEST(DecisionFanOutTest, HandsEachRecordToEveryObserverAndWantsTimeIfAnyDoes) {
  std::ostringstream first, second;
  const auto a = std::make_shared<DecisionLog>(first);
  const auto b = std::make_shared<DecisionLog>(second);
  const auto counters = std::make_shared<Zeto::Authz::Observe::DecisionCounters>(
      std::vector<std::string>{"a.B.c"}, 1);
  // The null entry is deliberate: it must be skipped without keeping the observers after it from
  // getting the record.
  Zeto::Authz::Observe::DecisionFanOut all({a, nullptr, b, counters});
  EXPECT_TRUE(all.WantsElapsedTime());
  EXPECT_FALSE(Zeto::Authz::Observe::DecisionFanOut({counters}).WantsElapsedTime());
  DecisionRecord record;
  record.operation = "a.B.c";
  all.OnDecision(record);
  EXPECT_EQ(1u, Lines(first.str()).size());
  EXPECT_EQ(1u, Lines(second.str()).size());
  // The record sets nothing but its operation, so this also pins the defaults: filter
  // Authorization and outcome Allowed.
  EXPECT_EQ(1u, counters->Snapshot().Count(DecisionFilter::Authorization, "a.B.c",
                                           DecisionOutcome::Allowed));
}

// A path decides first. Without one, the model tells whether the operation has privileges of its
// own or falls back on its package. The last row repeats Health.check without a model, and the
// answer changes from PackageDefault to Operation.
TEST(DecisionRecordTest, SourceOfTellsOperationPackageDefaultAndPath) {
  const auto model = ShopModel::MakeModel();
  const struct {
    const char* method;
    const char* path;
    const Zeto::Authz::AuthzInfo* model;
    RequirementSource source;
  } cases[] = {
      {"shop.orders.Billing.charge", "", model.get(), RequirementSource::Operation},
      {"shop.orders.Billing.charge", "charge.spec.account", model.get(), RequirementSource::Path},
      {"shop.legacy.Health.check", "", model.get(), RequirementSource::PackageDefault},
      {"shop.legacy.Other.op", "", model.get(), RequirementSource::PackageDefault},
      {"shop.legacy.Health.check", "", nullptr, RequirementSource::Operation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // The privilege list is empty in every row, so the source can depend only on method, path and
    // model.
    const MethodCollectionPrivilege requirement(c.method, c.method, c.path, ShopModel::Privs({}));
    EXPECT_EQ(c.source, SourceOf(c.model, requirement));
  }
}

}  // namespace
