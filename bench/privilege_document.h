// SPDX-License-Identifier: Apache-2.0
// The user-privilege documents of the load benchmarks, made on the fly so
// that no large file is kept: `grants` grants, one privilege per entry,
// about 92 bytes each. Each user's list on an object is granted by two
// entries half a document apart (as when two exports are concatenated), so
// that lists merge; two users share each object; a fortieth as many users
// as grants; sixteen privilege names.
#ifndef AUTHZ_BENCH_PRIVILEGE_DOCUMENT_H_
#define AUTHZ_BENCH_PRIVILEGE_DOCUMENT_H_

#include <cstddef>
#include <cstdio>
#include <streambuf>
#include <string>

namespace Bench {

inline const char* PrivilegeName(std::size_t i) {
  static const char* const names[] = {
      "Account.Use",   "Account.View",  "Billing.Charge", "Billing.Refund",
      "Orders.Read",   "Orders.Write",  "Orders.Cancel",  "Catalog.Read",
      "Catalog.Write", "Label.Apply",   "Label.Remove",   "Product.Sell",
      "Product.Price", "Report.Export", "Report.Read",    "Support.Answer"};
  return names[i % 16];
}

class PrivilegeDocument {
 public:
  explicit PrivilegeDocument(std::size_t grants)
      : pairs_(grants / 2), users_(grants / 40 == 0 ? 1 : grants / 40) {}

  std::size_t Entries() const { return 2 * pairs_; }
  std::size_t Users() const { return users_; }

  static std::string ObjectId(std::size_t object) {
    char text[40];
    std::snprintf(text, sizeof text, "shop.orders.account-%07zu", object);
    return text;
  }
  static std::string User(std::size_t user) {
    char text[32];
    std::snprintf(text, sizeof text, "user-%06zu", user);
    return text;
  }
  // The user of list `pair`; the object of the list is pair / 2.
  std::size_t UserOf(std::size_t pair) const { return (pair * 7919) % users_; }

  // Appends entry `e` (0 .. Entries()-1) with its separator to `out`.
  void AppendEntry(std::size_t e, std::string& out) const {
    const std::size_t round = e / pairs_, pair = e % pairs_;
    char text[160];
    const int size = std::snprintf(
        text, sizeof text, "%s  {\"obj\": \"%s\", \"user\": \"%s\", \"privs\": [\"%s\"]}",
        e == 0 ? "[\n" : ",\n", ObjectId(pair / 2).c_str(), User(UserOf(pair)).c_str(),
        PrivilegeName(pair * 3 + 11 * (1 - round)));
    out.append(text, static_cast<std::size_t>(size));
  }

  std::string Text() const {
    std::string text;
    text.reserve(Entries() * 96);
    for (std::size_t e = 0; e < Entries(); ++e) AppendEntry(e, text);
    return text + "\n]\n";
  }

 private:
  std::size_t pairs_;
  std::size_t users_;
};

// A stream buffer that makes the document as it is read, a few entries at
// a time, so that a process can load a large document without holding it.
class PrivilegeDocumentBuf : public std::streambuf {
 public:
  explicit PrivilegeDocumentBuf(const PrivilegeDocument& document) : document_(document) {}

 protected:
  int_type underflow() override {
    chunk_.clear();
    while (chunk_.size() < 64 * 1024 && next_ < document_.Entries()) {
      document_.AppendEntry(next_++, chunk_);
    }
    if (next_ == document_.Entries() && !ended_) {
      chunk_ += "\n]\n";
      ended_ = true;
    }
    if (chunk_.empty()) return traits_type::eof();
    setg(&chunk_[0], &chunk_[0], &chunk_[0] + chunk_.size());
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  const PrivilegeDocument& document_;
  std::string chunk_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// Reads a string in place, so that a benchmark measures the load and not a copy.
class StringBuf : public std::streambuf {
 public:
  explicit StringBuf(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace Bench
#endif  // AUTHZ_BENCH_PRIVILEGE_DOCUMENT_H_
