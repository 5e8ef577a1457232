// SPDX-License-Identifier: Apache-2.0
#include "authz/filter/reload_serving_state.h"

#include <utility>

#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/filter/serving_state.h"
#include "authz/metadata/load_authz_info_metadata.h"

namespace Zeto {
namespace Authz {
namespace Filter {

bool ReloadPrivileges(PublishedServingState& servingState, std::istream& stream,
                      const MakePrivilegeChecker& makeChecker, std::list<BaseMessage>& messages) {
  PrivilegeMap map;
  // Parsing happens before anything is published, so a failed load leaves the serving state as it
  // was.
  if (!AuthzDataJsonParser::Load(stream, map, messages)) return false;
  // An empty `makeChecker` and one that returns null end alike: false, with no message added here.
  std::shared_ptr<PrivilegeChecker> checker = makeChecker ? makeChecker(std::move(map)) : nullptr;
  if (!checker) return false;
  // The model is read from `current` inside Publish, so a metadata reload that finished during the
  // parsing is kept. Moving the captured checker is sound because Publish calls the function once
  // at most, before it returns.
  return servingState.Publish([&checker](const std::shared_ptr<const ServingState>& current) {
    return ServingState::Make(current->GetAuthzInfo(), std::move(checker));
  });
}

bool ReloadPrivileges(PublishedServingState& servingState, std::istream& stream, InfoLevel level,
                      std::list<BaseMessage>& messages) {
  // The map was loaded into empty, so its lists are sorted already: the
  // checker need not walk it again.
  const MakePrivilegeChecker make =
      [level](PrivilegeMap&& map) -> std::shared_ptr<PrivilegeChecker> {
    if (level == InfoLevel::VerdictOnly) {
      return PrivilegeCheckerImpl<InfoLevel::VerdictOnly>::GetInstance(std::move(map),
                                                                       kHeldListsSorted);
    }
    return PrivilegeCheckerImpl<InfoLevel::MissingPrivileges>::GetInstance(std::move(map),
                                                                           kHeldListsSorted);
  };
  return ReloadPrivileges(servingState, stream, make, messages);
}

bool ReloadMetadata(PublishedServingState& servingState, const std::vector<std::istream*>& streams,
                    const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages) {
  // With no streams the loop below would do nothing, and a model without any loaded metadata would
  // be published.
  if (streams.empty()) return false;
  // A new model is filled rather than the serving one, which calls may be reading meanwhile.
  auto model = std::make_shared<AuthzInfo>();
  {
    const AuthnSchemasConfig& settings = servingState.Current()->GetAuthzInfo()->authnSchemas;
    model->authnSchemas.noAuthenticationScheme = settings.noAuthenticationScheme;
    model->authnSchemas.anonymousOperations = settings.anonymousOperations;
  }
  // All streams load into the same model, and it is published only after the last. If the third of
  // three fails, what the first two gave is dropped with it.
  for (std::istream* stream : streams) {
    if (stream == nullptr) return false;
    if (!Metadata::LoadAuthzInfoMetadata::Load(*stream, model, logger, messages)) return false;
  }
  // The counterpart of ReloadPrivileges: the checker comes from the state current at publication,
  // so privileges reloaded while the streams were read are not undone.
  return servingState.Publish([&model](const std::shared_ptr<const ServingState>& current) {
    return ServingState::Make(std::move(model), current->GetPrivilegeChecker());
  });
}

bool ReloadMetadata(PublishedServingState& servingState, std::istream& stream,
                    const std::shared_ptr<Log::Logger>& logger, std::list<BaseMessage>& messages) {
  return ReloadMetadata(servingState, std::vector<std::istream*>{&stream}, logger, messages);
}

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
