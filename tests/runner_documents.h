// SPDX-License-Identifier: Apache-2.0
// A small service for the tests of `zeto-authz test`, with holes that a
// suite can leave: package t.pkg (default Pkg.Read) whose interface Svc has
// the operations a (A.Run; path a.spec.id: Id.Use), b (B.Extra, B.Run; path
// b.items.sku: Sku.Use) and c (only a path, c.labels.#key: Label.Apply),
// and d, which only the authentication section names. u1 holds A.Run on a,
// B.Run on b, Pkg.Read on c and Id.Use on x.
#ifndef TESTS_RUNNER_DOCUMENTS_H_
#define TESTS_RUNNER_DOCUMENTS_H_

#include <string>

namespace ZetoCliTest {

inline const char* RunnerMetadata() {
  return R"({
  "privilege": {"component": {"name": "t",
    "default": {"t.pkg": ["Pkg.Read"]},
    "t.pkg.Svc": {
      "a": ["A.Run"], "a.spec.id": ["Id.Use"],
      "b": ["B.Extra", "B.Run"], "b.items.sku": ["Sku.Use"],
      "c.labels.#key": ["Label.Apply"]}}},
  "authentication": {"component": {"name": "t",
    "schemes": {"pw": {"authenticationScheme": "pw"}},
    "packages": {"t.pkg": ["pw"]}, "operations": {"t.pkg.Svc.d": ["pw"]}}}})";
}

inline const char* RunnerPrivileges() {
  return R"([{"obj": "t.pkg.Svc.a", "user": "u1", "privs": ["A.Run"]},
  {"obj": "t.pkg.Svc.b", "user": "u1", "privs": ["B.Run"]},
  {"obj": "t.pkg.Svc.c", "user": "u1", "privs": ["Pkg.Read"]},
  {"obj": "x", "user": "u1", "privs": ["Id.Use"]}])";
}

// A cases file over the two documents (named metadata.json and
// privileges.json beside it) with the given cases (a JSON array's content).
inline std::string RunnerCases(const std::string& cases) {
  return R"({"metadata": ["metadata.json"], "privileges": ["privileges.json"], "cases": [)" +
         cases + "]}";
}

}  // namespace ZetoCliTest
#endif  // TESTS_RUNNER_DOCUMENTS_H_
