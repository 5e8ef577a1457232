// SPDX-License-Identifier: Apache-2.0
// IStreamReader is the input stream that the JSON loaders parse from. It
// takes characters straight from the stream's buffer, testing the stream's
// state once when it is made rather than on every character, yet consumes
// the stream exactly as far as the parser went and leaves it in the state
// that peek() and get() would: eofbit once the end was seen, failbit when a
// character was taken past the end or asked of a stream that was not good,
// which then reads as empty.
#ifndef AUTHZ_JSON_ISTREAM_READER_H_
#define AUTHZ_JSON_ISTREAM_READER_H_

#include <cstddef>
#include <istream>
#include <streambuf>

namespace Zeto {
namespace Authz {
namespace Detail {

class IStreamReader {
 public:
  typedef char Ch;  // the character type RapidJSON reads

  // Nothing else may read from or change `stream` while the reader is used.
  explicit IStreamReader(std::istream& stream)
      : stream_(stream), buffer_(stream.good() ? stream.rdbuf() : nullptr) {}
  IStreamReader(const IStreamReader&) = delete;
  IStreamReader& operator=(const IStreamReader&) = delete;

  // The next character, or '\0' at the end (or when the stream is not good).
  Ch Peek() const {
    if (buffer_ == nullptr) return Unusable();
    const std::streambuf::int_type c = buffer_->sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) return End(std::ios_base::eofbit);
    return Traits::to_char_type(c);
  }

  // Takes the next character; '\0' at the end.
  Ch Take() {
    if (buffer_ == nullptr) return Unusable();
    const std::streambuf::int_type c = buffer_->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      return End(std::ios_base::eofbit | std::ios_base::failbit);
    }
    ++count_;
    return Traits::to_char_type(c);
  }

  // The number of characters taken.
  std::size_t Tell() const { return count_; }

  // Writing is not supported; RapidJSON's reader never writes to its source.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  typedef std::char_traits<char> Traits;

  // The end of the buffer was reached: the stream takes `state` and is no
  // longer good, so the buffer is not asked again.
  Ch End(std::ios_base::iostate state) const {
    stream_.setstate(state);
    buffer_ = nullptr;
    return '\0';
  }

  // Like a stream's sentry, asking a stream that is not good sets failbit.
  Ch Unusable() const {
    stream_.setstate(std::ios_base::failbit);
    return '\0';
  }

  std::istream& stream_;
  // The stream's buffer while the stream is good; null once it is not.
  mutable std::streambuf* buffer_;
  std::size_t count_ = 0;
};

}  // namespace Detail
}  // namespace Authz
}  // namespace Zeto
#endif  // AUTHZ_JSON_ISTREAM_READER_H_
