// SPDX-License-Identifier: Apache-2.0
#include "authz/observe/decision_counters.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authz/observe/prometheus_text.h"
#include "prometheus_grammar.h"
#include "shop_model.h"

namespace {

using Zeto::Authz::Observe::DecisionCounters;
using Zeto::Authz::Observe::DecisionCounts;
using Zeto::Authz::Observe::DecisionFilter;
using Zeto::Authz::Observe::DecisionOutcome;
using Zeto::Authz::Observe::DecisionRecord;
using Zeto::Authz::Observe::PrometheusText;

// Feeds hand-made decision records to the counters and checks the snapshot, first through its
// query methods and then as Prometheus text. Record builds a decision from the four values that
// tell one series from another: filter, operation, outcome and whether the decision was enforced.
// The text is read back with a grammar parser, so the checks compare parsed samples instead of raw
// output. The last test turns to that parser and makes sure that it rejects malformed input.
DecisionRecord Record(DecisionFilter filter, const char* operation, DecisionOutcome outcome,
                      bool enforced = true) {
  DecisionRecord record;
  record.filter = filter;
  record.operation = operation;
  record.outcome = outcome;
  record.enforced = enforced;
  return record;
}

// The operation list names a.B.c twice on purpose: the repetition must neither split its counts
// nor double them.
TEST(DecisionCountersTest, CountsEachSeriesAndPutsUnknownOperationsUnderOther) {
  DecisionCounters counters({"a.B.c", "a.B.d", "a.B.c"}, 4);
  const DecisionFilter authz = DecisionFilter::Authorization;
  for (int i = 0; i < 3; ++i) counters.OnDecision(Record(authz, "a.B.c", DecisionOutcome::Allowed));
  counters.OnDecision(Record(authz, "a.B.c", DecisionOutcome::Unauthorized));
  // A decision that was not enforced forms a series of its own, so the enforced count for the same
  // operation and outcome stays at 1.
  counters.OnDecision(Record(authz, "a.B.c", DecisionOutcome::Unauthorized, false));
  counters.OnDecision(Record(authz, "a.B.d", DecisionOutcome::NoUser));
  counters.OnDecision(Record(DecisionFilter::RequireUser, "a.B.d", DecisionOutcome::NoUser));
  // Neither x.Y.z nor x.Y.w was given to the constructor, so the two share the series for other
  // operations, which reaches 2.
  counters.OnDecision(Record(authz, "x.Y.z", DecisionOutcome::OperationNotFound));
  counters.OnDecision(Record(authz, "x.Y.w", DecisionOutcome::OperationNotFound));

  const DecisionCounts counts = counters.Snapshot();
  EXPECT_EQ(3u, counts.Count(authz, "a.B.c", DecisionOutcome::Allowed));
  EXPECT_EQ(1u, counts.Count(authz, "a.B.c", DecisionOutcome::Unauthorized));
  EXPECT_EQ(1u, counts.Count(authz, "a.B.c", DecisionOutcome::Unauthorized, false));
  EXPECT_EQ(1u, counts.Count(authz, "a.B.d", DecisionOutcome::NoUser));
  EXPECT_EQ(1u, counts.Count(DecisionFilter::RequireUser, "a.B.d", DecisionOutcome::NoUser));
  EXPECT_EQ(2u, counts.Count(authz, DecisionCounters::kOtherOperation,
                             DecisionOutcome::OperationNotFound));
  // Asking for an unknown name gives zero, not the count collected for other operations.
  EXPECT_EQ(0u, counts.Count(authz, "x.Y.z", DecisionOutcome::OperationNotFound));
  // Total adds up over filters, operations and enforcement: Unauthorized is one enforced plus one
  // unenforced, NoUser is one from each filter.
  EXPECT_EQ(2u, counts.Total(DecisionOutcome::Unauthorized));
  EXPECT_EQ(2u, counts.Total(DecisionOutcome::NoUser));
  // Only what was counted is listed: 6 series.
  EXPECT_EQ(6u, counts.decisions.size());
  EXPECT_TRUE(counts.candidateDifferences.empty());
}

TEST(DecisionCountersTest, CountsCandidateDifferencesByDirection) {
  DecisionCounters counters({"a.B.c"}, 1);
  // One default-made candidate serves both directions below, so the direction has to follow from
  // the record's own outcome.
  Zeto::Authz::Observe::CandidateDecision candidate;
  DecisionRecord forwarded =
      Record(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::Allowed);
  // The record holds only the address, so the candidate must live until OnDecision has returned.
  forwarded.candidate = &candidate;  // the candidate refuses what is forwarded
  DecisionRecord refused =
      Record(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::Unauthorized);
  refused.candidate = &candidate;  // the candidate forwards what is refused
  counters.OnDecision(forwarded);
  counters.OnDecision(forwarded);
  counters.OnDecision(refused);
  // Without a candidate this is an ordinary decision: it raises the Allowed count to 3 but leaves
  // the newly refused differences at 2.
  counters.OnDecision(Record(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::Allowed));

  const DecisionCounts counts = counters.Snapshot();
  EXPECT_EQ(2u, counts.Differences("a.B.c", /*newlyRefused=*/true));
  EXPECT_EQ(1u, counts.Differences("a.B.c", /*newlyRefused=*/false));
  EXPECT_EQ(3u, counts.Count(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::Allowed));
}

// Operations known to the model keep their own names. Billing.refund is not among them, so its
// count is expected under kOtherOperation, the last name in the second loop.
TEST(DecisionCountersTest, ForModelCountsEveryDeclaredAndAnonymousOperation) {
  const auto model = ShopModel::MakeModel();
  const auto counters = DecisionCounters::ForModel(*model);
  for (const char* operation : {"shop.orders.Billing.charge", "shop.orders.Public.ping",
                                "shop.legacy.Health.check", "shop.orders.Billing.refund"}) {
    counters->OnDecision(
        Record(DecisionFilter::Authorization, operation, DecisionOutcome::Allowed));
  }
  const DecisionCounts counts = counters->Snapshot();
  for (const char* operation : {"shop.orders.Billing.charge", "shop.orders.Public.ping",
                                "shop.legacy.Health.check", DecisionCounters::kOtherOperation}) {
    SCOPED_TRACE(operation);
    EXPECT_EQ(1u, counts.Count(DecisionFilter::Authorization, operation, DecisionOutcome::Allowed));
  }
}

TEST(DecisionCountersTest, PrometheusTextFollowsTheExpositionGrammar) {
  // Operation names with the three characters that a label value escapes.
  const std::string odd = "a.\"Quoted\\\".\nline";
  DecisionCounters counters({"a.B.c", odd}, 2);
  counters.OnDecision(Record(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::Allowed));
  counters.OnDecision(Record(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::NoUser));
  // An unenforced refusal must appear with the verdict would_refuse, apart from the enforced one
  // above, which is shown as refused.
  counters.OnDecision(
      Record(DecisionFilter::Authorization, "a.B.c", DecisionOutcome::NoUser, false));
  counters.OnDecision(Record(DecisionFilter::RequireUser, odd.c_str(), DecisionOutcome::NoUser));
  Zeto::Authz::Observe::CandidateDecision candidate;
  // This one record yields two samples, both under (other) because q.R.s is not listed: a decision
  // and a newly_refused difference. The five decisions therefore give six samples.
  DecisionRecord differing =
      Record(DecisionFilter::Authorization, "q.R.s", DecisionOutcome::Allowed);
  differing.candidate = &candidate;
  counters.OnDecision(differing);

  const std::string text = PrometheusText(counters.Snapshot());
  std::string error;
  const auto samples = PrometheusGrammar::Parse(text, error);
  // Stops here on a grammar error, since comparing samples from a broken text would only hide the
  // cause.
  ASSERT_EQ("", error) << text;

  std::map<std::string, double> byKey;
  for (const auto& sample : samples) {
    std::string key = sample.name;
    // Joins the metric name and its labels into one key, such as "m|a=x". The values are the
    // parsed ones, so the key for odd matches only if escaping and parsing give back the original
    // characters.
    for (const auto& label : sample.labels) key += "|" + label.first + "=" + label.second;
    byKey[key] = sample.value;
  }
  const std::map<std::string, double> expected = {
      {"zeto_authz_decisions_total|filter=authz|operation=a.B.c|outcome=allowed|verdict=forwarded",
       1},
      {"zeto_authz_decisions_total|filter=authz|operation=a.B.c|outcome=no_user|verdict=refused",
       1},
      {"zeto_authz_decisions_total|filter=authz|operation=a.B.c|outcome=no_user|verdict=would_"
       "refuse",
       1},
      {"zeto_authz_decisions_total|filter=require_user|operation=" + odd +
           "|outcome=no_user|verdict=refused",
       1},
      {"zeto_authz_decisions_total|filter=authz|operation=(other)|outcome=allowed|verdict="
       "forwarded",
       1},
      {"zeto_authz_candidate_differences_total|direction=newly_refused|operation=(other)", 1},
  };
  // Comparing whole maps also catches samples that should not be there, not just missing or wrong
  // ones.
  EXPECT_EQ(expected, byKey) << text;
}

// A parser that accepted everything would make the test above worthless. Each text therefore
// breaks one rule, and the second column names it in the failure trace.
TEST(DecisionCountersTest, TheGrammarCheckCatchesBrokenTexts) {
  const struct {
    const char* text;
    const char* broken;
  } cases[] = {
      {"m_total 1", "no final line feed"},
      {"m_total{a=\"x\"y\"} 1\n", "an unescaped quote"},
      {"m_total{a=\"x\\t\"} 1\n", "an escape the format does not have"},
      {"m-total 1\n", "a bad metric name"},
      {"m_total{1a=\"x\"} 1\n", "a bad label name"},
      {"m_total one\n", "a value that is no number"},
      {"m_total 1\n# TYPE m_total counter\n", "TYPE after samples"},
      {"m_total 1\nn_total 1\nm_total 2\n", "samples of a metric apart"},
      {"m_total{a=\"x\"} 1\nm_total{a=\"x\"} 2\n", "a repeated label set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.broken);
    // A fresh string for each row keeps an error from an earlier text from passing for this one.
    std::string error;
    PrometheusGrammar::Parse(c.text, error);
    EXPECT_NE("", error);
  }
}

}  // namespace
