// SPDX-License-Identifier: Apache-2.0
// List values: the generic ListValue holds values of any kind; the typed
// lists hold raw elements of one kind. All of them report DataType::List.
// Text form: "[" elements "," separated "]", secrets as "<secret>".
#ifndef FRAMEWORK_LIST_VALUES_H_
#define FRAMEWORK_LIST_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/export.h"
#include "framework/value_kind.h"

namespace Zeto {
namespace Data {

class ZETO_EXPORT ListValue final : public ValueKind<DataType::List> {
 public:
  using Elements = std::vector<std::shared_ptr<const DataValue>>;

  static std::shared_ptr<ListValue> GetInstance();
  static std::shared_ptr<ListValue> GetInstance(Elements elements);
  // An empty list of the given list kind (a number the adapter passes on;
  // 0 for lists made by GetInstance()).
  static std::shared_ptr<ListValue> GetInstance(int listKind);

  const Elements& GetElements() const { return elements_; }
  int GetListKind() const { return listKind_; }

  // While the list is being built: reserves room for `count` elements, so
  // that slots returned by Append stay where they are until the list grows
  // past that room.
  void Reserve(std::size_t count) { elements_.reserve(count); }
  // While the list is being built: appends `value` and returns its slot.
  std::shared_ptr<const DataValue>* Append(std::shared_ptr<const DataValue> value);

  std::string ToString() const override;
  void AcceptVisitor(ValueVisitor& visitor) const override;

 private:
  ListValue(Elements elements, int listKind)
      : elements_(std::move(elements)), listKind_(listKind) {}
  Elements elements_;
  int listKind_;
};

// Base of the typed lists: a list of raw elements of type E.
template <typename E>
class TypedListValue : public ValueKind<DataType::List> {
 public:
  using Element = E;
  const std::vector<E>& GetElements() const { return elements_; }

 protected:
  explicit TypedListValue(std::vector<E> elements) : elements_(std::move(elements)) {}
  std::vector<E> elements_;
};

#define ZETO_TYPED_LIST_VALUE(Name, E)                                                 \
  class ZETO_EXPORT Name final : public TypedListValue<E> {                            \
   public:                                                                             \
    static std::shared_ptr<Name> GetInstance(std::vector<E> elements);                 \
    std::string ToString() const override;                                             \
    void AcceptVisitor(ValueVisitor& visitor) const override;                          \
                                                                                       \
   private:                                                                            \
    explicit Name(std::vector<E> elements) : TypedListValue<E>(std::move(elements)) {} \
  }

ZETO_TYPED_LIST_VALUE(ListValueBool, bool);
ZETO_TYPED_LIST_VALUE(ListValueLong, int64_t);
ZETO_TYPED_LIST_VALUE(ListValueDouble, double);
ZETO_TYPED_LIST_VALUE(ListValueBlob, std::string);
ZETO_TYPED_LIST_VALUE(ListValueString, std::string);
ZETO_TYPED_LIST_VALUE(ListValueSecret, std::string);

#undef ZETO_TYPED_LIST_VALUE

}  // namespace Data
}  // namespace Zeto
#endif  // FRAMEWORK_LIST_VALUES_H_
