// SPDX-License-Identifier: Apache-2.0
// Every interface of the framework stand-in.
#ifndef FRAMEWORK_FRAMEWORK_H_
#define FRAMEWORK_FRAMEWORK_H_

#include "framework/activation.h"
#include "framework/async_api_provider.h"
#include "framework/async_api_result_cb.h"
#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/error_factory.h"
#include "framework/list_values.h"
#include "framework/localization.h"
#include "framework/logger.h"
#include "framework/method_identifier.h"
#include "framework/method_result.h"
#include "framework/native_to_value_adapter.h"
#include "framework/optional_value.h"
#include "framework/parsed_metadata.h"
#include "framework/primitive_values.h"
#include "framework/progress.h"
#include "framework/std_errors.h"
#include "framework/value_kind.h"
#include "framework/value_visitor.h"

#endif  // FRAMEWORK_FRAMEWORK_H_
