// SPDX-License-Identifier: Apache-2.0
// The JSON forms of an explanation and of a coverage report, written into a
// document that the caller is writing (the test report) or on their own.
#ifndef TOOLS_JSON_OUTPUT_H_
#define TOOLS_JSON_OUTPUT_H_

#include <string>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "coverage.h"
#include "explanation.h"

namespace Zeto {
namespace Authz {
namespace Tool {

using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// A string value, made valid UTF-8 first.
void WriteJsonString(JsonWriter& writer, const std::string& text);
void WriteJsonStrings(JsonWriter& writer, const std::vector<std::string>& texts);

// {"user": ..., "input": ..., "schemes": {...}, "requirements": {...},
//  "paths": [...], "checked": ..., "missing": [...], "lines": [...]}
void WriteExplanationJson(JsonWriter& writer, const Explanation& explanation,
                          const std::vector<std::string>& lines);

// {"operations": {"covered": n, "total": n, "percent": p, "items": [...]},
//  "paths": {...}, "privileges": {...}[, "threshold": p, "thresholdMet": b]}
void WriteCoverageJson(JsonWriter& writer, const CoverageReport& report);

// The coverage report as a JSON document of its own, with a final newline.
std::string CoverageJson(const CoverageReport& report);

}  // namespace Tool
}  // namespace Authz
}  // namespace Zeto
#endif  // TOOLS_JSON_OUTPUT_H_
