// SPDX-License-Identifier: Apache-2.0
#include "authz/privilege_index_builder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

#include "authz/authz_messages.h"
#include "privileges/privilege_document_reader.h"

namespace Zeto {
namespace Authz {

namespace {

using Id = PrivilegeIndex::Id;
constexpr Id kNone = PrivilegeIndex::kNone;

// Grants per block: 64 Ki grants, 768 KiB.
constexpr std::size_t kBlockShift = 16;
constexpr std::size_t kBlock = std::size_t{1} << kBlockShift;

}  // namespace

struct PrivilegeIndexBuilder::Grant {
  Id object;
  Id user;
  Id name;

  bool operator<(const Grant& other) const {
    if (object != other.object) return object < other.object;
    if (user != other.user) return user < other.user;
    return name < other.name;
  }
};

namespace {

using Grant = PrivilegeIndexBuilder::Grant;

// A random-access iterator over the grants in their blocks, so that they
// can be sorted where they are.
class GrantIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Grant;
  using difference_type = std::ptrdiff_t;
  using pointer = Grant*;
  using reference = Grant&;

  GrantIterator() = default;
  GrantIterator(const std::unique_ptr<Grant[]>* blocks, difference_type at)
      : blocks_(blocks), at_(at) {}

  reference operator*() const {
    const auto at = static_cast<std::size_t>(at_);
    return blocks_[at >> kBlockShift][at & (kBlock - 1)];
  }
  pointer operator->() const { return &**this; }
  reference operator[](difference_type n) const { return *(*this + n); }

  GrantIterator& operator++() { return ++at_, *this; }
  GrantIterator& operator--() { return --at_, *this; }
  GrantIterator operator++(int) { return GrantIterator(blocks_, at_++); }
  GrantIterator operator--(int) { return GrantIterator(blocks_, at_--); }
  GrantIterator& operator+=(difference_type n) { return at_ += n, *this; }
  GrantIterator& operator-=(difference_type n) { return at_ -= n, *this; }
  friend GrantIterator operator+(GrantIterator it, difference_type n) { return it += n; }
  [[maybe_unused]] friend GrantIterator operator+(difference_type n, GrantIterator it) {
    return it += n;
  }
  friend GrantIterator operator-(GrantIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const GrantIterator& a, const GrantIterator& b) {
    return a.at_ - b.at_;
  }
  friend bool operator==(const GrantIterator& a, const GrantIterator& b) { return a.at_ == b.at_; }
  friend bool operator!=(const GrantIterator& a, const GrantIterator& b) { return a.at_ != b.at_; }
  friend bool operator<(const GrantIterator& a, const GrantIterator& b) { return a.at_ < b.at_; }
  [[maybe_unused]] friend bool operator>(const GrantIterator& a, const GrantIterator& b) {
    return a.at_ > b.at_;
  }
  [[maybe_unused]] friend bool operator<=(const GrantIterator& a, const GrantIterator& b) {
    return a.at_ <= b.at_;
  }
  [[maybe_unused]] friend bool operator>=(const GrantIterator& a, const GrantIterator& b) {
    return a.at_ >= b.at_;
  }

 private:
  const std::unique_ptr<Grant[]>* blocks_ = nullptr;
  difference_type at_ = 0;
};

// Sorts the grants in place. A quicksort with pivots drawn at random
// positions (median of three), so that documents made of a few sorted runs
// (several exports one after another) do not defeat it, with heapsort after
// too many bad splits and the library's sort for short ranges.
void SortGrants(GrantIterator first, GrantIterator last) {
  struct Range {
    GrantIterator first, last;
    int depth;  // splits left before heapsort
  };
  int depth = 0;
  for (auto n = last - first; n > 1; n /= 2) depth += 2;
  std::vector<Range> pending{Range{first, last, depth}};
  std::uint64_t seed = 0x9e3779b97f4a7c15u;
  while (!pending.empty()) {
    Range range = pending.back();
    pending.pop_back();
    while (range.last - range.first > 16) {
      if (range.depth-- <= 0) {
        std::make_heap(range.first, range.last);
        std::sort_heap(range.first, range.last);
        range.first = range.last;
        break;
      }
      const auto size = static_cast<std::uint64_t>(range.last - range.first);
      const auto pick = [&seed, &range, size]() -> const Grant& {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return range.first[static_cast<std::ptrdiff_t>((seed >> 33) % size)];
      };
      const Grant a = pick(), b = pick(), c = pick();
      const Grant pivot = a < b ? (b < c ? b : (a < c ? c : a)) : (a < c ? a : (b < c ? c : b));
      // Hoare's partition: [first, j) holds no grant above the pivot and
      // [j, last) none below it; both are non-empty.
      GrantIterator i = range.first - 1, j = range.last;
      for (;;) {
        do ++i;
        while (*i < pivot);
        do --j;
        while (pivot < *j);
        if (!(i < j)) break;
        std::iter_swap(i, j);
      }
      ++j;
      // The shorter side is split next, the longer one later.
      if (j - range.first < range.last - j) {
        pending.push_back(Range{j, range.last, range.depth});
        range.last = j;
      } else {
        pending.push_back(Range{range.first, j, range.depth});
        range.first = j;
      }
    }
    if (range.last - range.first > 1) std::sort(range.first, range.last);
  }
}

}  // namespace

// Adds the entries of a document as grants; consecutive entries for the
// same object or user reuse the number found last. Once a table is full
// the sink adds nothing more and says so.
class PrivilegeIndexBuilder::Sink {
 public:
  explicit Sink(PrivilegeIndexBuilder& builder) : builder_(builder) {}

  bool Full() const { return full_; }

  void Object(const std::string& objectId) {
    if (full_) return;
    if (object_ != kNone && objectId == objectId_) return;
    object_ = builder_.objects_.Add(objectId);
    objectId_ = objectId;
    full_ = object_ == kNone;
  }
  void User(const std::string& user) {
    if (full_) return;
    if (user_ == kNone || user != userName_) {
      user_ = builder_.users_.Add(user);
      userName_ = user;
      full_ = user_ == kNone;
    }
  }
  void Privileges(std::vector<std::string>& names, std::size_t count) {
    if (full_) return;
    if (count == 0) {
      builder_.Append(Grant{object_, user_, kNone});  // the list exists, empty
      return;
    }
    for (std::size_t i = 0; i < count && !full_; ++i) {
      const Id name = builder_.names_.Add(names[i]);
      full_ = name == kNone || builder_.grants_ >= Detail::StringTable::kMaxTexts;
      if (!full_) builder_.Append(Grant{object_, user_, name});
    }
  }

 private:
  PrivilegeIndexBuilder& builder_;
  bool full_ = false;
  Id object_ = kNone;
  std::string objectId_;
  Id user_ = kNone;
  std::string userName_;
};

PrivilegeIndexBuilder::PrivilegeIndexBuilder() = default;
PrivilegeIndexBuilder::~PrivilegeIndexBuilder() = default;

void PrivilegeIndexBuilder::Append(const Grant& grant) {
  if ((grants_ & (kBlock - 1)) == 0 && grants_ >> kBlockShift == blocks_.size()) {
    blocks_.emplace_back(new Grant[kBlock]);  // not value-initialized: written as used
  }
  blocks_[grants_ >> kBlockShift][grants_ & (kBlock - 1)] = grant;
  ++grants_;
}

void PrivilegeIndexBuilder::Truncate(std::size_t grants) {
  grants_ = grants;
  blocks_.resize((grants + kBlock - 1) >> kBlockShift);
}

bool PrivilegeIndexBuilder::Load(std::istream& stream, std::list<BaseMessage>& messages) {
  const std::size_t objects = objects_.size(), users = users_.size(), names = names_.size(),
                    grants = grants_;
  Sink sink(*this);
  std::list<BaseMessage> problems;
  const Detail::DocumentOutcome outcome = Detail::ReadPrivilegeDocument(stream, sink, problems);
  if (outcome == Detail::DocumentOutcome::kParseError || sink.Full()) {
    // Nothing of a document that is not JSON (or does not fit) is kept.
    objects_.Truncate(objects);
    users_.Truncate(users);
    names_.Truncate(names);
    Truncate(grants);
    messages.push_back(Message<AuthzTag>("zeto.authz.json.parse"));
    return false;
  }
  messages.splice(messages.end(), problems);
  return outcome == Detail::DocumentOutcome::kLoaded;
}

bool PrivilegeIndexBuilder::Load(std::istream& stream) {
  std::list<BaseMessage> messages;
  return Load(stream, messages);
}

void PrivilegeIndexBuilder::Add(const PrivilegeMap& map) {
  Sink sink(*this);
  std::vector<std::string> names;
  for (const auto& object : map) {
    sink.Object(object.first);
    for (const auto& user : object.second) {
      sink.User(user.first);
      names.assign(user.second.begin(), user.second.end());
      sink.Privileges(names, names.size());
    }
  }
}

PrivilegeIndex PrivilegeIndexBuilder::Build() {
  PrivilegeIndex index;
  // Names numbered in ascending byte order.
  std::vector<Id> order(names_.size());
  std::iota(order.begin(), order.end(), Id{0});
  std::sort(order.begin(), order.end(), [this](Id a, Id b) { return names_[a] < names_[b]; });
  std::vector<Id> rank(names_.size());
  for (Id position = 0; position < order.size(); ++position) {
    rank[order[position]] = position;
    index.names_.Add(names_[order[position]]);
  }
  order = std::vector<Id>();
  names_ = Detail::StringTable();

  const GrantIterator begin(blocks_.data(), 0);
  const GrantIterator end = begin + static_cast<std::ptrdiff_t>(grants_);
  for (GrantIterator grant = begin; grant != end; ++grant) {
    if (grant->name != kNone) grant->name = rank[grant->name];
  }
  rank = std::vector<Id>();
  SortGrants(begin, end);

  // What a grant adds, given the grant before it (null for the first): a
  // list when it starts one, a privilege unless it names none or repeats
  // the name before it (the grants are sorted, so a repeat follows it).
  struct Adds {
    bool list;
    bool privilege;
  };
  const auto adds = [](const Grant* before, const Grant& grant) {
    const bool list =
        before == nullptr || before->object != grant.object || before->user != grant.user;
    return Adds{list, grant.name != kNone && (list || before->name != grant.name)};
  };

  // Count what the index holds, so that each table is made at its size.
  std::size_t lists = 0, privileges = 0;
  for (GrantIterator grant = begin; grant != end; ++grant) {
    const Adds added = adds(grant == begin ? nullptr : &grant[-1], *grant);
    if (added.list) ++lists;
    if (added.privilege) ++privileges;
  }
  index.lists_.clear();
  index.lists_.reserve(lists + 1);
  index.privileges_.reserve(privileges);

  // One pass in (object, user, name) order; each block is released once
  // passed, so that the grants and the index are not held whole together.
  Id object = 0, objectFirst = 0;  // the object whose lists are written, its first
  // Gives every object numbered below `limit` the lists written since the
  // last one was given its own.
  const auto closeObjectsBefore = [&](std::size_t limit) {
    for (; object < limit; ++object) {
      objects_.SetWords(object, objectFirst, static_cast<Id>(index.lists_.size()) - objectFirst);
      objectFirst = static_cast<Id>(index.lists_.size());
    }
  };
  for (std::size_t at = 0; at < grants_; ++at) {
    const Grant& grant = blocks_[at >> kBlockShift][at & (kBlock - 1)];
    closeObjectsBefore(grant.object);
    const Grant* const before =
        at == 0 ? nullptr : &blocks_[(at - 1) >> kBlockShift][(at - 1) & (kBlock - 1)];
    const Adds added = adds(before, grant);
    if (added.list) {
      index.lists_.push_back(
          PrivilegeIndex::List{grant.user, static_cast<Id>(index.privileges_.size())});
    }
    if (added.privilege) index.privileges_.push_back(grant.name);
    if (((at + 1) & (kBlock - 1)) == 0 && at >= kBlock) {
      blocks_[((at + 1) >> kBlockShift) - 2].reset();  // the block before the one just ended
    }
  }
  closeObjectsBefore(objects_.size());
  index.lists_.push_back(PrivilegeIndex::List{kNone, static_cast<Id>(index.privileges_.size())});
  blocks_.clear();
  grants_ = 0;
  index.objects_ = std::move(objects_);
  index.users_ = std::move(users_);
  objects_ = Detail::StringTable();
  users_ = Detail::StringTable();
  return index;
}

}  // namespace Authz
}  // namespace Zeto
