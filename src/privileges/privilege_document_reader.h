// SPDX-License-Identifier: Apache-2.0
// ReadPrivilegeDocument reads a user-privilege document from a stream with
// RapidJSON's event (SAX) reader and hands every entry to a sink as soon as
// the entry's object has been read, building no document tree. It checks
// each entry as the tree-based readers of authz_data_json_parser.h do
// (ParseList, ParseAuthzObject, ParseObject, ParsePrivs), with the same
// messages in the same order, and reads the stream exactly as far as a
// document parse with the same flags would.
//
// A sink has three operations, called for each entry in document order:
//   Object(id)                when "obj" is a string: take or make the
//                             object's entry;
//   User(name)                then, when "user" is a string: take or make
//                             the user's list in that entry;
//   Privileges(names, count)  then always: append the first `count` texts
//                             of `names` (possibly none) to that list; the
//                             sink may move from them.
// What the sink received before a problem stays received: like the tree
// readers, an entry that fails after its object (or user) was taken leaves
// that entry (or list, with the privileges before a bad element).
#ifndef AUTHZ_PRIVILEGES_PRIVILEGE_DOCUMENT_READER_H_
#define AUTHZ_PRIVILEGES_PRIVILEGE_DOCUMENT_READER_H_

#include <cstddef>
#include <cstring>
#include <istream>
#include <list>
#include <string>
#include <vector>

#include <rapidjson/reader.h>

#include "authz/authz_messages.h"
#include "json/istream_reader.h"
#include "messages/base_message.h"

namespace Zeto {
namespace Authz {
namespace Detail {

// Stop after the root value (text after it stays in the stream), and parse
// with an explicit stack so that deep nesting cannot exhaust the call stack.
// Deliberate (see doc/design.md): parsing is iterative (deep nesting).
constexpr unsigned kPrivilegeDocumentParseFlags =
    rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

enum class DocumentOutcome {
  kParseError,  // not JSON: the sink may have received entries all the same
  kFailed,      // JSON, but a problem stopped the reading; see the problems
  kLoaded,      // every entry was applied
};

template <typename Sink>
class PrivilegeDocumentHandler
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PrivilegeDocumentHandler<Sink>> {
 public:
  PrivilegeDocumentHandler(Sink& sink, std::list<BaseMessage>& problems)
      : sink_(sink), problems_(problems) {}

  // Whether a problem stopped the applying (its messages are in `problems`).
  bool Failed() const { return !problems_.empty(); }

  // rapidjson::BaseReaderHandler. Every event returns true: a problem of the
  // document's content stops the applying, never the parse, so that the
  // parse still decides whether the text is JSON and where it ends.
  bool Default() { return Value(Kind::kScalar, nullptr, 0); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return Default(); }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return Value(Kind::kString, text, length);
  }
  bool StartObject() { return Value(Kind::kObject, nullptr, 0); }
  bool StartArray() { return Value(Kind::kArray, nullptr, 0); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (stopped_ || skip_ != 0) return true;
    // Names compare as NUL-terminated texts: "obj\u0000x" is "obj".
    const void* const nul = std::memchr(text, '\0', length);
    const std::size_t size =
        nul == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    member_ = Member::kOther;
    if (Named(text, size, "obj")) {
      if (obj_ == Field::kMissing) member_ = Member::kObj;
    } else if (Named(text, size, "user")) {
      if (user_ == Field::kMissing) member_ = Member::kUser;
    } else if (Named(text, size, "privs")) {
      if (privs_ == Field::kMissing) member_ = Member::kPrivs;
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    if (stopped_) return true;
    if (skip_ != 0) {
      --skip_;
      return true;
    }
    // Only an entry's object can end here: the root and the entries' other
    // objects are skipped or stop the reading.
    where_ = Where::kList;
    if (!ApplyEntry()) {
      problems_.push_back(Message<AuthzTag>("zeto.authz.json.parse.item", position_));
      stopped_ = true;
    }
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (stopped_) return true;
    if (skip_ != 0) {
      --skip_;
    } else if (where_ == Where::kPrivs) {
      where_ = Where::kEntry;
    } else {
      stopped_ = true;  // the end of the root array: nothing more to apply
    }
    return true;
  }

 private:
  enum class Kind { kScalar, kString, kObject, kArray };
  enum class Where { kRoot, kList, kEntry, kPrivs };
  enum class Member { kObj, kUser, kPrivs, kOther };
  enum class Field { kMissing, kString, kArray, kOtherType };

  static bool Named(const char* text, std::size_t size, const char* name) {
    return size == std::strlen(name) && std::memcmp(text, name, size) == 0;
  }

  bool Value(Kind kind, const char* text, std::size_t length) {
    if (stopped_) return true;
    if (skip_ != 0) {
      if (kind == Kind::kObject || kind == Kind::kArray) ++skip_;
      return true;
    }
    const bool container = kind == Kind::kObject || kind == Kind::kArray;
    switch (where_) {
      case Where::kRoot:
        if (kind != Kind::kArray) {
          problems_.push_back(Message<AuthzTag>("zeto.authz.json.not.array", "Root object"));
          stopped_ = true;
          return true;
        }
        where_ = Where::kList;
        return true;
      case Where::kList:
        ++position_;
        if (kind != Kind::kObject) {
          problems_.push_back(Message<AuthzTag>("zeto.authz.json.not.object.in.list", position_));
          stopped_ = true;
          return true;
        }
        where_ = Where::kEntry;
        obj_ = user_ = privs_ = Field::kMissing;
        count_ = 0;
        element_ = 0;
        badAt_ = 0;
        return true;
      case Where::kEntry:
        switch (member_) {
          case Member::kObj:
            obj_ = Text(kind, text, length, objId_);
            break;
          case Member::kUser:
            user_ = Text(kind, text, length, userName_);
            break;
          case Member::kPrivs:
            if (kind == Kind::kArray) {
              privs_ = Field::kArray;
              where_ = Where::kPrivs;
              return true;
            }
            privs_ = Field::kOtherType;
            break;
          case Member::kOther:
            break;
        }
        if (container) skip_ = 1;
        return true;
      case Where::kPrivs:
        ++element_;
        if (badAt_ == 0 && kind == Kind::kString) {
          if (names_.size() == count_) names_.emplace_back();
          names_[count_++].assign(text, length);
        } else if (badAt_ == 0) {
          badAt_ = element_;
        }
        if (container) skip_ = 1;
        return true;
    }
    return true;
  }

  // Stores the text of a string value of "obj" or "user".
  static Field Text(Kind kind, const char* text, std::size_t length, std::string& out) {
    if (kind != Kind::kString) return Field::kOtherType;
    out.assign(text, length);
    return Field::kString;
  }

  // Applies the entry just read, checking its members in the order of
  // ParseAuthzObject; false after appending the message of its problem.
  bool ApplyEntry() {
    if (!Present(obj_, "obj")) return false;
    sink_.Object(objId_);
    if (!Present(user_, "user")) return false;
    sink_.User(userName_);
    sink_.Privileges(names_, count_);
    if (privs_ == Field::kMissing) {
      problems_.push_back(Message<AuthzTag>("zeto.authz.json.no.item", "privs"));
      return false;
    }
    if (privs_ != Field::kArray) {
      problems_.push_back(Message<AuthzTag>("zeto.authz.json.not.array", "privs"));
      return false;
    }
    if (badAt_ != 0) {
      problems_.push_back(Message<AuthzTag>("zeto.authz.json.priv.not.string", badAt_));
      return false;
    }
    return true;
  }

  bool Present(Field field, const char* name) {
    if (field == Field::kMissing) {
      problems_.push_back(Message<AuthzTag>("zeto.authz.json.no.item", name));
      return false;
    }
    if (field != Field::kString) {
      problems_.push_back(Message<AuthzTag>("zeto.authz.json.not.string", name));
      return false;
    }
    return true;
  }

  Sink& sink_;
  std::list<BaseMessage>& problems_;
  bool stopped_ = false;   // nothing more is applied
  unsigned int skip_ = 0;  // depth inside a value that is skipped
  Where where_ = Where::kRoot;
  unsigned int position_ = 0;  // the entry's position in the root array, from 1
  Member member_ = Member::kOther;
  Field obj_ = Field::kMissing;
  Field user_ = Field::kMissing;
  Field privs_ = Field::kMissing;
  std::string objId_;
  std::string userName_;
  std::vector<std::string> names_;  // the leading string elements of "privs"
  std::size_t count_ = 0;           // how many of names_ this entry holds
  unsigned int element_ = 0;        // elements of "privs" seen
  unsigned int badAt_ = 0;          // the first that is not a string, from 1
};

// Parses `stream` and applies its entries to `sink`. On kFailed, `problems`
// holds the messages of the problem; on kParseError nothing is appended
// (the caller reports the parse error, whatever the sink received).
template <typename Sink>
DocumentOutcome ReadPrivilegeDocument(std::istream& stream, Sink& sink,
                                      std::list<BaseMessage>& problems) {
  std::list<BaseMessage> found;
  PrivilegeDocumentHandler<Sink> handler(sink, found);
  IStreamReader reader(stream);
  rapidjson::Reader parser;
  if (parser.Parse<kPrivilegeDocumentParseFlags>(reader, handler).IsError()) {
    return DocumentOutcome::kParseError;
  }
  if (handler.Failed()) {
    problems.splice(problems.end(), found);
    return DocumentOutcome::kFailed;
  }
  return DocumentOutcome::kLoaded;
}

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_PRIVILEGES_PRIVILEGE_DOCUMENT_READER_H_
