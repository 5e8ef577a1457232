// SPDX-License-Identifier: Apache-2.0
// SameValue compares two value trees kind by kind and content by content
// (secrets and blobs by their bytes, doubles bit for bit), for the targets
// that check that reading the same text twice, or reading it back, gives the
// same value. Text forms are no use for that: they hide secrets.
#ifndef FUZZ_VALUE_EQUALITY_H_
#define FUZZ_VALUE_EQUALITY_H_

#include <cstring>
#include <memory>

#include "framework/compound_values.h"
#include "framework/data_value.h"
#include "framework/list_values.h"
#include "framework/optional_value.h"
#include "framework/primitive_values.h"

namespace Zeto {
namespace Fuzz {

// Walks two value trees in step and stops at the first difference. SameValue picks the comparison
// by the type tag both values share, and calls itself for what optionals, structures, errors and
// general lists contain. It is declared ahead of the helpers because SameCompound calls back into
// it for each field. Lists of different element classes share one tag, so dynamic casts tell them
// apart.
bool SameValue(const Data::DataValuePtr& a, const Data::DataValuePtr& b);

namespace Detail {

// The return value says whether either list is a T, and `same` holds the verdict only then. A long
// list against a string list: the bool attempt returns false, the long attempt returns true with
// `same` false, and the search ends.
template <typename T>
bool SameTyped(const Data::DataValue& a, const Data::DataValue& b, bool& same) {
  const auto* x = dynamic_cast<const T*>(&a);
  const auto* y = dynamic_cast<const T*>(&b);
  if (x == nullptr && y == nullptr) return false;  // not this kind: try the next
  same = x != nullptr && y != nullptr && x->GetElements() == y->GetElements();
  return true;
}

// Unlike ==, this makes a NaN equal to a NaN with the same bits, and 0.0 different from -0.0.
inline bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool SameCompound(const Data::CompoundValue& a, const Data::CompoundValue& b) {
  // The loop below tests only y's end, so equal sizes are what keep x in range.
  if (a.GetName() != b.GetName() || a.GetFields().size() != b.GetFields().size()) return false;
  auto x = a.GetFields().begin();
  for (auto y = b.GetFields().begin(); y != b.GetFields().end(); ++x, ++y) {
    if (x->first != y->first || !SameValue(x->second, y->second)) return false;
  }
  return true;
}

}  // namespace Detail

inline bool SameValue(const Data::DataValuePtr& a, const Data::DataValuePtr& b) {
  // Two nulls are equal, a null and a value are not; everything below may dereference both.
  if (!a || !b) return !a && !b;
  if (a->GetType() != b->GetType()) return false;
  using Data::DataType;
  switch (a->GetType()) {
    case DataType::Void:
      return true;
    case DataType::Integer:
      return a->cast<Data::IntegerValue>()->GetValue() == b->cast<Data::IntegerValue>()->GetValue();
    case DataType::Double:
      return Detail::SameDouble(a->cast<Data::DoubleValue>()->GetValue(),
                                b->cast<Data::DoubleValue>()->GetValue());
    case DataType::Boolean:
      return a->cast<Data::BooleanValue>()->GetValue() == b->cast<Data::BooleanValue>()->GetValue();
    case DataType::Blob:
      return a->cast<Data::BlobValue>()->GetValue() == b->cast<Data::BlobValue>()->GetValue();
    case DataType::String:
      return a->cast<Data::StringValue>()->GetValue() == b->cast<Data::StringValue>()->GetValue();
    case DataType::Secret:
      return a->cast<Data::SecretValue>()->GetValue() == b->cast<Data::SecretValue>()->GetValue();
    case DataType::Optional:
      return SameValue(a->cast<Data::OptionalValue>()->GetValue(),
                       b->cast<Data::OptionalValue>()->GetValue());
    case DataType::Struct:
    case DataType::Error:
      // The tags already match here, so a structure never equals an error, even with the same name
      // and fields.
      return Detail::SameCompound(dynamic_cast<const Data::CompoundValue&>(*a),
                                  dynamic_cast<const Data::CompoundValue&>(*b));
    case DataType::List: {
      const auto* x = dynamic_cast<const Data::ListValue*>(a.get());
      const auto* y = dynamic_cast<const Data::ListValue*>(b.get());
      // One general list is enough to settle the matter here: against a typed list it differs,
      // even when both are empty.
      if (x != nullptr || y != nullptr) {
        if (x == nullptr || y == nullptr || x->GetElements().size() != y->GetElements().size()) {
          return false;
        }
        for (std::size_t i = 0; i < x->GetElements().size(); ++i) {
          if (!SameValue(x->GetElements()[i], y->GetElements()[i])) return false;
        }
        return true;
      }
      bool same = false;
      if (Detail::SameTyped<Data::ListValueBool>(*a, *b, same) ||
          Detail::SameTyped<Data::ListValueLong>(*a, *b, same) ||
          Detail::SameTyped<Data::ListValueBlob>(*a, *b, same) ||
          Detail::SameTyped<Data::ListValueString>(*a, *b, same) ||
          Detail::SameTyped<Data::ListValueSecret>(*a, *b, same)) {
        return same;
      }
      // Double lists stay out of SameTyped because its == on the elements would make a list
      // holding a NaN differ from its copy.
      const auto* p = dynamic_cast<const Data::ListValueDouble*>(a.get());
      const auto* q = dynamic_cast<const Data::ListValueDouble*>(b.get());
      if (p == nullptr || q == nullptr || p->GetElements().size() != q->GetElements().size()) {
        return false;
      }
      for (std::size_t i = 0; i < p->GetElements().size(); ++i) {
        if (!Detail::SameDouble(p->GetElements()[i], q->GetElements()[i])) return false;
      }
      return true;
    }
  }
  // Reached only for a type without a case above, which counts as different even from itself.
  return false;
}

}  // namespace Fuzz
}  // namespace Zeto
#endif  // FUZZ_VALUE_EQUALITY_H_
