// Where the bytes of the art go: a file that replaces its target only once complete, standard
// output, the clipboard's buffer, a test's string. Every writer writes to this one type, so
// any of them can write to any of these.
#pragma once

#include <cstddef>
#include <cstring>

namespace gw {

// Write fails by throwing: a writer stops at the first piece that cannot be written.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
};

// Counts what it is given, for sizing the buffer that a BufferOutput then fills.
class CountingOutput : public ByteOutput {
 public:
  void Write(const char*, std::size_t size) override { bytes += size; }
  std::size_t bytes = 0;
};

// Fills a buffer made large enough beforehand.
class BufferOutput : public ByteOutput {
 public:
  explicit BufferOutput(char* out) : out_(out) {}
  void Write(const char* data, std::size_t size) override {
    if (size == 0) return;  // an empty piece may come with no pointer at all
    std::memcpy(out_, data, size);
    out_ += size;
  }

 private:
  char* out_;
};

// What `write` writes to its output, in a string of `Bytes` (std::string, QByteArray) of
// exactly its size: written once to count and once to fill, so that a copy of tens of
// millions of characters is built in place and never grown.
template <class Bytes, class Write>
Bytes WrittenInPlace(const Write& write) {
  CountingOutput count;
  write(count);
  Bytes bytes;
  bytes.resize(static_cast<decltype(bytes.size())>(count.bytes));
  BufferOutput fill(bytes.data());
  write(fill);
  return bytes;
}

}  // namespace gw
