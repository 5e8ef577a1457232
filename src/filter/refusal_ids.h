// SPDX-License-Identifier: Apache-2.0
// The message ids of the refusals that the filters decide themselves (the
// ids of the errors they answer with, and the reason ids they report).
#ifndef AUTHZ_SRC_FILTER_REFUSAL_IDS_H_
#define AUTHZ_SRC_FILTER_REFUSAL_IDS_H_

namespace Zeto {
namespace Authz {
namespace Detail {

// The operation declares no authentication.
inline constexpr char kMetadataRequiredId[] = "zeto.authentication.metadata.required";
// Privileges are required and the call carries no user.
inline constexpr char kNoUserId[] = "zeto.authz.error.no.user";

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_SRC_FILTER_REFUSAL_IDS_H_
