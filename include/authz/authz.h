// Every public header of libzeto-authz: the model and its records, the
// privilege checker and the privilege-data parser, the filters and their
// reply jobs, the metadata loader and the messages.
#ifndef AUTHZ_AUTHZ_H_
#define AUTHZ_AUTHZ_H_

#include "authz/authn_schemas_config.h"
#include "authz/authz_info.h"
#include "authz/authz_messages.h"
#include "authz/authz_tag.h"
#include "authz/export.h"
#include "authz/filter/gen_error.h"
#include "authz/filter/generate_unauthorized.h"
#include "authz/filter/reply.h"
#include "authz/filter/require_user_authz.h"
#include "authz/filter/require_user_config.h"
#include "authz/log_line.h"
#include "authz/method_collection_privilege.h"
#include "authz/method_params_privilege.h"
#include "authz/package.h"
#include "authz/privilege_checker.h"
#include "authz/privilege_list.h"
#include "authz/privilege_map.h"
#include "authz/version.h"
#include "messages/base_message.h"
#include "messages/format.h"
#include "messages/format_category.h"
#include "messages/message.h"

#endif  // AUTHZ_AUTHZ_H_
