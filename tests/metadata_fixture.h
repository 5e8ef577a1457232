// SPDX-License-Identifier: Apache-2.0
// Test support for the metadata loader: a helper that loads a text from a
// stream and records everything observable (result, log lines, messages),
// and a flat text form of the model for whole-model comparisons.
#ifndef AUTHZ_TESTS_METADATA_FIXTURE_H_
#define AUTHZ_TESTS_METADATA_FIXTURE_H_

#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "authz/authz_info.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "fakes.h"
#include "messages/base_message.h"

namespace MetadataTest {

// Log lines as "<level>:<text>", in order.
using Lines = std::vector<std::string>;

// A model whose no-authentication scheme is "noauth".
inline std::shared_ptr<Zeto::Authz::AuthzInfo> NewInfo() {
  auto info = std::make_shared<Zeto::Authz::AuthzInfo>();
  info->authnSchemas.noAuthenticationScheme = "noauth";
  return info;
}

struct Loaded {
  bool ok = false;
  Lines lines;
  std::list<Zeto::BaseMessage> messages;

  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (const Zeto::BaseMessage& message : messages) ids.push_back(message.id);
    return ids;
  }
  // Each message as "id" or "id(arg)".
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const Zeto::BaseMessage& message : messages) {
      std::string text = message.id;
      for (const std::string& arg : message.args) text += "(" + arg + ")";
      texts.push_back(text);
    }
    return texts;
  }
  // The texts of the lines of `level` only, without their level.
  std::vector<std::string> At(int level) const { return TestSupport::TextsAt(lines, level); }
};

// Loads `text` from a stream into `info`, recording result, lines and messages.
inline Loaded Load(const std::string& text, const std::shared_ptr<Zeto::Authz::AuthzInfo>& info) {
  auto logger = std::make_shared<TestSupport::RecordingLogger>();
  std::istringstream stream(text);
  Loaded loaded;
  loaded.ok =
      Zeto::Authz::Metadata::LoadAuthzInfoMetadata::Load(stream, info, logger, loaded.messages);
  loaded.lines = logger->Lines();
  return loaded;
}

inline std::string Names(const Zeto::Authz::PrivilegeList& list) {
  if (!list) return "null";
  std::string text = "[";
  for (std::size_t i = 0; i < list->size(); ++i) text += (i ? "," : "") + (*list)[i];
  return text + "]";
}

// The packages in order, one entry per stored item:
//   "pkg default=[A,B]", "pkg op=[A]" (op null: "pkg op=null"), "pkg op path=[D]".
inline std::vector<std::string> Dump(const Zeto::Authz::AuthzInfo& info) {
  std::vector<std::string> out;
  for (const Zeto::Authz::Package& package : info.packages) {
    const std::string name = "'" + package.name + "'";
    out.push_back(name + " default=" + Names(package.defaultPrivileges));
    for (const auto& method : package.methods) {
      out.push_back(name + " " + method.first + "=" + Names(method.second.privileges));
      for (const auto& path : method.second.paramPrivileges) {
        out.push_back(name + " " + method.first + " " + path.first + "=" + Names(path.second));
      }
    }
  }
  return out;
}

// A scheme table as "name=[id,id]" entries in key order.
inline std::vector<std::string> Dump(const Zeto::Authz::AuthnSchemasConfig::SchemeTable& table) {
  std::vector<std::string> out;
  for (const auto& entry : table) {
    std::string text = entry.first + "=[";
    for (std::size_t i = 0; i < entry.second.size(); ++i) {
      text += (i ? "," : "") + entry.second[i];
    }
    out.push_back(text + "]");
  }
  return out;
}

}  // namespace MetadataTest
#endif  // AUTHZ_TESTS_METADATA_FIXTURE_H_
