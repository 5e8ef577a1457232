// SPDX-License-Identifier: Apache-2.0
// Short builders of framework values for the tests.
#ifndef AUTHZ_TESTS_TEST_VALUES_H_
#define AUTHZ_TESTS_TEST_VALUES_H_

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"

namespace TestValues {

using Zeto::Data::DataValuePtr;
using Field = std::pair<std::string, DataValuePtr>;

inline DataValuePtr Str(std::string text) {
  return Zeto::Data::StringValue::GetInstance(std::move(text));
}
inline DataValuePtr Int(int64_t value) { return Zeto::Data::IntegerValue::GetInstance(value); }

// Sets the fields in list order and hands back the same pointer, so that Struct and Error can
// create, fill and return a value in one expression. Compound is deduced from the pointer passed
// in.
template <typename Compound>
std::shared_ptr<Compound> Fill(std::shared_ptr<Compound> value,
                               std::initializer_list<Field> fields) {
  for (const Field& field : fields) value->SetField(field.first, field.second);
  return value;
}
// Code that checks the structure's name, as ErrorMessages in test_support.h does, needs the name
// passed explicitly instead of the default "s".
inline DataValuePtr Struct(std::initializer_list<Field> fields, std::string name = "s") {
  return Fill(Zeto::Data::StructValue::GetInstance(std::move(name)), fields);
}
inline DataValuePtr Error(std::initializer_list<Field> fields, std::string name = "e") {
  return Fill(Zeto::Data::ErrorValue::GetInstance(std::move(name)), fields);
}
inline DataValuePtr List(std::vector<DataValuePtr> elements) {
  return Zeto::Data::ListValue::GetInstance(std::move(elements));
}
// Builds a ListValueString, not a ListValue of StringValue elements as List with Str would.
// ErrorMessages casts "args" to the former and "messages" to the latter, so the choice of builder
// matters there.
inline DataValuePtr Strings(std::vector<std::string> elements) {
  return Zeto::Data::ListValueString::GetInstance(std::move(elements));
}
// An optional made without a value, in contrast to Opt, which wraps the one it is given.
inline DataValuePtr Unset() { return Zeto::Data::OptionalValue::GetInstance(); }
inline DataValuePtr Opt(DataValuePtr value) {
  return Zeto::Data::OptionalValue::GetInstance(std::move(value));
}

}  // namespace TestValues
#endif  // AUTHZ_TESTS_TEST_VALUES_H_
