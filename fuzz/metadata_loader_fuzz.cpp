// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the authorization metadata loader, given any text as a
// document. For every input:
//  - nothing is thrown;
//  - a failed load comes with at least one message, except where the format
//    makes the failure silent: a privilege component whose members declare
//    nothing (only empty default lists and interfaces without members);
//  - loading the same text into a fresh model gives the same result, messages
//    and model, with a logger or without, and the overload without messages
//    gives the same result;
//  - a document parsed first (ParseStream, then the holder's Load) loads as
//    the stream does when nothing but blanks follows its root value, and
//    fails with the parse message otherwise;
//  - what a load stores is sound: no stored package is empty; every operation
//    is keyed by an interface of its package and is found again by the
//    privilege lookup with its parameter paths; every path begins with its
//    method's name; no scheme id is empty, and the no-authentication scheme
//    appears at operation level only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>

#include "authz/authz_info.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "authz/metadata/parse_stream.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"
#include "framework/parsed_metadata.h"
#include "fuzz_check.h"
#include "message_list.h"

namespace {

using Zeto::BaseMessage;
using Zeto::Authz::AuthzInfo;
using Zeto::Authz::Metadata::LoadAuthzInfoMetadata;
using Zeto::Fuzz::Describe;
using Zeto::Fuzz::SameMessages;

constexpr const char kNoAuthentication[] = "com.example.noauth";

std::shared_ptr<AuthzInfo> FreshModel() {
  auto model = std::make_shared<AuthzInfo>();
  model->authnSchemas.noAuthenticationScheme = kNoAuthentication;
  return model;
}

struct Outcome {
  bool loaded = false;
  std::list<BaseMessage> messages;
  std::shared_ptr<AuthzInfo> model;
};

Outcome LoadText(const std::string& text, bool withLogger) {
  Outcome outcome;
  outcome.model = FreshModel();
  std::ostringstream lines;
  std::shared_ptr<Zeto::Log::Logger> logger;
  if (withLogger) logger = Zeto::Log::MakeStreamLogger(lines, 0);
  std::istringstream stream(text);
  try {
    outcome.loaded = LoadAuthzInfoMetadata::Load(stream, outcome.model, logger, outcome.messages);
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, std::string("Load threw: ") + e.what());
  }
  return outcome;
}

bool SameList(const Zeto::Authz::PrivilegeList& a, const Zeto::Authz::PrivilegeList& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool SameModel(const AuthzInfo& a, const AuthzInfo& b) {
  if (a.packages.size() != b.packages.size()) return false;
  for (std::size_t i = 0; i < a.packages.size(); ++i) {
    const Zeto::Authz::Package& p = a.packages[i];
    const Zeto::Authz::Package& q = b.packages[i];
    if (p.name != q.name || !SameList(p.defaultPrivileges, q.defaultPrivileges) ||
        p.methods.size() != q.methods.size()) {
      return false;
    }
    for (auto m = p.methods.begin(), n = q.methods.begin(); m != p.methods.end(); ++m, ++n) {
      if (m->first != n->first || !SameList(m->second.privileges, n->second.privileges) ||
          m->second.paramPrivileges.size() != n->second.paramPrivileges.size()) {
        return false;
      }
      auto x = m->second.paramPrivileges.begin();
      for (const auto& y : n->second.paramPrivileges) {
        if (x->first != y.first || !SameList(x->second, y.second)) return false;
        ++x;
      }
    }
  }
  const Zeto::Authz::AuthnSchemasConfig& s = a.authnSchemas;
  const Zeto::Authz::AuthnSchemasConfig& t = b.authnSchemas;
  return s.packageSchemes == t.packageSchemes && s.serviceSchemes == t.serviceSchemes &&
         s.operationSchemes == t.operationSchemes;
}

// The member `name` of `object` as the loader finds it: the first one whose
// name, read as a NUL-terminated text, is `name`.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
    if (std::strcmp(member->name.GetString(), name) == 0) return &member->value;
  }
  return nullptr;
}

// True when the document's privilege component has a member besides "name"
// but declares nothing: its "default" objects hold only empty arrays and its
// interfaces are empty objects. The format fails such a load without a
// message of its own.
bool DeclaresNothing(const rapidjson::Document& document) {
  if (document.HasParseError() || !document.IsObject()) return false;
  const rapidjson::Value* section = Member(document, "privilege");
  if (section == nullptr || !section->IsObject()) return false;
  const rapidjson::Value* component = Member(*section, "component");
  if (component == nullptr) component = Member(*section, "product");
  if (component == nullptr || !component->IsObject()) return false;
  bool declares = false;
  bool hasMember = false;
  for (auto member = component->MemberBegin(); member != component->MemberEnd(); ++member) {
    const char* name = member->name.GetString();
    if (std::strcmp(name, "name") == 0) continue;
    hasMember = true;
    const rapidjson::Value& value = member->value;
    if (!value.IsObject()) return false;  // a wrong type, which has its message
    if (std::strcmp(name, "default") != 0) {
      declares = declares || value.MemberCount() != 0;
      continue;
    }
    for (auto entry = value.MemberBegin(); entry != value.MemberEnd(); ++entry) {
      if (!entry->value.IsArray()) return false;
      declares = declares || !entry->value.Empty();
    }
  }
  return hasMember && !declares;
}

bool OnlyParseMessage(const Outcome& outcome) {
  return !outcome.loaded && outcome.messages.size() == 1 &&
         outcome.messages.front().id == "zeto.authz.json.parse";
}

void CheckSound(const AuthzInfo& model) {
  for (const Zeto::Authz::Package& package : model.packages) {
    FUZZ_CHECK(!package.empty(), "an empty package is stored: '" + package.name + "'");
    for (const auto& method : package.methods) {
      const std::string& key = method.first;
      const boost::string_view interfaceName = Zeto::Authz::AuthnSchemasConfig::TrimLastToken(key);
      FUZZ_CHECK(key.size() > interfaceName.size() && key[interfaceName.size()] == '.',
                 "operation key without an interface: '" + key + "'");
      FUZZ_CHECK(AuthzInfo::ExtractPackageName(interfaceName) == package.name,
                 "operation '" + key + "' is stored in package '" + package.name + "'");
      const std::string methodName = key.substr(interfaceName.size() + 1);
      for (const auto& param : method.second.paramPrivileges) {
        FUZZ_CHECK(param.second != nullptr, "a parameter path without a list: " + param.first);
        FUZZ_CHECK(param.first.find('.') != std::string::npos &&
                       param.first.substr(0, param.first.find('.')) == methodName,
                   "path '" + param.first + "' stored under operation '" + key + "'");
      }
      // Only the first package of a name is reached; a single load stores
      // each name once.
      std::vector<Zeto::Authz::MethodCollectionPrivilege> required;
      const auto identifier = std::make_shared<const Zeto::Core::MethodIdentifier>(
          std::string(interfaceName.data(), interfaceName.size()), methodName);
      const auto spec = model.GetMethodPrivilegeSpec(identifier, std::back_inserter(required));
      FUZZ_CHECK(spec && spec->size() == method.second.paramPrivileges.size(),
                 "the lookup does not find the paths of '" + key + "'");
      const bool own = method.second.privileges && !method.second.privileges->empty();
      if (own) {
        FUZZ_CHECK(required.size() == 1 && required.front().privileges == method.second.privileges,
                   "the lookup does not find the privileges of '" + key + "'");
      }
    }
  }
  const Zeto::Authz::AuthnSchemasConfig& schemes = model.authnSchemas;
  for (const auto* table : {&schemes.packageSchemes, &schemes.serviceSchemes}) {
    for (const auto& entry : *table) {
      for (const std::string& id : entry.second) {
        FUZZ_CHECK(!id.empty() && id != kNoAuthentication,
                   "scheme id '" + id + "' stored above operation level for '" + entry.first + "'");
      }
    }
  }
  for (const auto& entry : schemes.operationSchemes) {
    for (const std::string& id : entry.second) {
      FUZZ_CHECK(!id.empty(), "an empty scheme id stored for '" + entry.first + "'");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const Outcome first = LoadText(text, /*withLogger=*/true);
  rapidjson::Document document;
  {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    document.ParseStream<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(bytes);
  }
  const bool silent = DeclaresNothing(document);
  FUZZ_CHECK(first.loaded || !first.messages.empty() || silent,
             "the load failed without a message");
  FUZZ_CHECK(!silent || (!first.loaded && first.messages.empty()),
             "a component that declares nothing: " + Describe(first.messages));
  CheckSound(*first.model);

  const Outcome second = LoadText(text, /*withLogger=*/false);
  FUZZ_CHECK(
      second.loaded == first.loaded && SameMessages(second.messages, first.messages) &&
          SameModel(*second.model, *first.model),
      "a second load differs: " + Describe(first.messages) + " then " + Describe(second.messages));
  {
    auto model = FreshModel();
    std::istringstream stream(text);
    FUZZ_CHECK(LoadAuthzInfoMetadata::Load(stream, model, nullptr) == first.loaded,
               "the overload without messages gives another result");
  }

  // Parsed first, as a framework does, then loaded from the holder.
  Zeto::Provider::Metadata::ParsedMetadata holder;
  {
    std::istringstream stream(text);
    std::list<BaseMessage> unused;
    holder.document = std::move(Zeto::Authz::Metadata::ParseStream(stream, unused)->document);
  }
  Outcome parsed;
  parsed.model = FreshModel();
  parsed.loaded = LoadAuthzInfoMetadata::Load(holder, parsed.model, nullptr, parsed.messages);
  rapidjson::Document whole;
  {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    whole.ParseStream<rapidjson::kParseIterativeFlag>(bytes);
  }
  if (whole.HasParseError()) {
    FUZZ_CHECK(OnlyParseMessage(parsed), "a text with more than one value loads from the holder: " +
                                             Describe(parsed.messages));
  } else {
    FUZZ_CHECK(parsed.loaded == first.loaded && SameMessages(parsed.messages, first.messages) &&
                   SameModel(*parsed.model, *first.model),
               "the holder loads otherwise than the stream: " + Describe(parsed.messages) +
                   " and " + Describe(first.messages));
  }
  return 0;
}
