// SPDX-License-Identifier: Apache-2.0
// A check of the Prometheus text exposition format (version 0.0.4), for the
// tests of the counters' text form: every line is a HELP, a TYPE, a comment
// or a sample; names and label names have their character sets; label
// values are quoted with only \\, \" and \n escaped; HELP texts escape only
// \\ and \n; a metric's TYPE comes once and before its samples; the samples
// of one metric stand together and never repeat a label set; the text ends
// with a line feed.
#ifndef AUTHZ_TESTS_PROMETHEUS_GRAMMAR_H_
#define AUTHZ_TESTS_PROMETHEUS_GRAMMAR_H_

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace PrometheusGrammar {

struct Sample {
  std::string name;
  std::map<std::string, std::string> labels;  // values unescaped
  double value = 0;
};

// The samples of `text`; `error` names the first line that breaks the
// format (and then the samples are incomplete).
inline std::vector<Sample> Parse(const std::string& text, std::string& error) {
  static const std::regex kHelp(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) ((?:[^\\\n]|\\[\\n])*))");
  static const std::regex kType(
      R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
  static const std::regex kSample(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\{((?:[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*",?)*)\})? ([^ ]+)(?: (-?[0-9]+))?)");
  static const std::regex kLabel(R"(([a-zA-Z_][a-zA-Z0-9_]*)="((?:[^"\\\n]|\\[\\"n])*)\",?)");

  std::vector<Sample> samples;
  error.clear();
  if (!text.empty() && text.back() != '\n') {
    error = "the last line does not end with a line feed";
    return samples;
  }
  std::set<std::string> typed, helped, closed;
  std::string current;  // the metric whose lines came last
  std::map<std::string, std::set<std::map<std::string, std::string>>> seen;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  const auto enter = [&](const std::string& name) {
    if (name == current) return true;
    if (closed.count(name) != 0) return false;  // its group ended before
    if (!current.empty()) closed.insert(current);
    current = name;
    return true;
  };
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    std::smatch match;
    if (line.empty()) continue;
    if (std::regex_match(line, match, kHelp)) {
      if (!helped.insert(match[1]).second) error = where + "a second HELP";
      if (!enter(match[1])) error = where + "HELP away from its metric";
    } else if (std::regex_match(line, match, kType)) {
      if (!typed.insert(match[1]).second) error = where + "a second TYPE";
      if (seen.count(match[1]) != 0) error = where + "TYPE after samples";
      if (!enter(match[1])) error = where + "TYPE away from its metric";
    } else if (line[0] == '#') {
      if (line.rfind("# HELP", 0) == 0 || line.rfind("# TYPE", 0) == 0) error = where + "bad";
    } else if (std::regex_match(line, match, kSample)) {
      Sample sample;
      sample.name = match[1];
      const std::string labels = match[2];
      for (std::sregex_iterator it(labels.begin(), labels.end(), kLabel), end; it != end; ++it) {
        std::string value;
        const std::string raw = (*it)[2];
        for (std::size_t i = 0; i < raw.size(); ++i) {
          if (raw[i] == '\\') {
            ++i;
            value += raw[i] == 'n' ? '\n' : raw[i];
          } else {
            value += raw[i];
          }
        }
        if (!sample.labels.emplace((*it)[1], value).second) error = where + "a repeated label";
      }
      const std::string valueText = match[3];
      char* end = nullptr;
      sample.value = std::strtod(valueText.c_str(), &end);
      if (end == valueText.c_str() || *end != '\0') error = where + "a value that is no number";
      if (!enter(sample.name)) error = where + "a sample away from its metric";
      if (!seen[sample.name].insert(sample.labels).second) error = where + "a repeated label set";
      samples.push_back(sample);
    } else {
      error = where + "neither HELP, TYPE, comment nor sample: " + line;
    }
    if (!error.empty()) return samples;
  }
  return samples;
}

}  // namespace PrometheusGrammar
#endif  // AUTHZ_TESTS_PROMETHEUS_GRAMMAR_H_
