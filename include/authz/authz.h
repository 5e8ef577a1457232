// SPDX-License-Identifier: Apache-2.0
// Every public header of libzeto-authz: the model and its records, the
// privilege checker and the privilege-data parser, the filters and their
// reply jobs, the metadata loader and the messages.
#ifndef AUTHZ_AUTHZ_H_
#define AUTHZ_AUTHZ_H_

#include "authz/authn_schemas_config.h"
#include "authz/authz_data_json_parser.h"
#include "authz/authz_info.h"
#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "authz/authz_value_visitor.h"
#include "authz/export.h"
#include "authz/filter/async_authz_filter.h"
#include "authz/filter/executor.h"
#include "authz/filter/gen_error.h"
#include "authz/filter/generate_unauthorized.h"
#include "authz/filter/privilege_check_completion.h"
#include "authz/filter/privilege_check_job.h"
#include "authz/filter/reply.h"
#include "authz/filter/require_user_authz.h"
#include "authz/filter/require_user_config.h"
#include "authz/metadata/authn_section.h"
#include "authz/metadata/find_member.h"
#include "authz/metadata/json_priv_component.h"
#include "authz/metadata/json_priv_default_pack.h"
#include "authz/metadata/json_priv_iface.h"
#include "authz/metadata/json_privilege.h"
#include "authz/metadata/load_authz_info_metadata.h"
#include "authz/metadata/parse_stream.h"
#include "authz/metadata/parsed_metadata.h"
#include "authz/metadata/schema_level.h"
#include "authz/method_collection_privilege.h"
#include "authz/method_params_privilege.h"
#include "authz/package.h"
#include "authz/privilege_checker.h"
#include "authz/privilege_checker_impl.h"
#include "authz/privilege_list.h"
#include "authz/privilege_map.h"
#include "authz/version.h"
#include "authz/visit_value_visitor.h"
#include "messages/base_message.h"
#include "messages/export.h"
#include "messages/format.h"
#include "messages/format_category.h"
#include "messages/message.h"

#endif  // AUTHZ_AUTHZ_H_
