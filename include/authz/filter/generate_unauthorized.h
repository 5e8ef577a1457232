// SPDX-License-Identifier: Apache-2.0
// GenerateUnauthorized is the require-user filter's refusal job: it answers a
// call with the standard Unauthorized error whose "messages" list is empty.
// It owns a copy of the result callback and may run on any thread.
#ifndef AUTHZ_FILTER_GENERATE_UNAUTHORIZED_H_
#define AUTHZ_FILTER_GENERATE_UNAUTHORIZED_H_

#include <list>

#include "authz/filter/reply.h"
#include "framework/async_api_result_cb.h"
#include "framework/error_factory.h"
#include "framework/std_errors.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Filter {

struct GenerateUnauthorized {
  Core::AsyncApiResultCb resultCb;

  void operator()() const {
    ReplyWithError(resultCb,
                   Data::ErrorFactory::GetError<Com::Brenex::Zeto::Std::Errors::Unauthorized>(
                       std::list<BaseMessage>()));
  }
};

}  // namespace Filter
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_FILTER_GENERATE_UNAUTHORIZED_H_
