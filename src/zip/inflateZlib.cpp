/*
 * Inflates a ZIP entry's raw deflate stream through zlib into a buffer of exactly its declared
 * size, and computes CRC-32 with zlib's crc32. inflateInto feeds the stream from the file in
 * chunks. It keeps one spare output byte to catch a stream longer than declared, and it turns
 * zlib's results into the failure causes that ZIP reading reports.
 */
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "zip/inflate.h"

namespace {

// The packed stream is read this many bytes at a time.
constexpr std::size_t kPackedChunk = 1 << 16;

struct tInflater {
  z_stream stream{};
  bool ready = false;
  // A negative window size makes zlib read raw deflate with no zlib header, which is how ZIP
  // stores it. inflateEnd runs only when this call succeeded.
  tInflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
  ~tInflater() {
    if (ready) inflateEnd(&stream);
  }
  tInflater(const tInflater&) = delete;
  tInflater& operator=(const tInflater&) = delete;
};

}  // namespace

bool zipInflates() {
  return true;
}

std::uint32_t crc32Of(std::span<const unsigned char> bytes) {
  uLong crc = crc32(0, nullptr, 0);
  // zlib takes lengths of 32 bits; an entry is far smaller, but a span may not be.
  for (std::size_t at = 0; at < bytes.size();) {
    const auto length = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, length);
    at += length;
  }
  return static_cast<std::uint32_t>(crc);
}

tZipFailure inflateInto(const tByteSource& file, std::uint64_t offset, std::uint64_t packedSize,
                        std::span<unsigned char> out) {
  tInflater inflater;
  if (!inflater.ready) return {"could not be inflated: zlib could not start"};
  z_stream& stream = inflater.stream;
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  std::vector<unsigned char> chunk;
  // One byte of room past the declared size tells a stream that holds more.
  unsigned char beyond = 0;
  for (std::uint64_t unread = packedSize;;) {
    // New input is read only once zlib has taken all of the last chunk, so chunk is never resized
    // while zlib still points into it.
    if (stream.avail_in == 0 && unread > 0) {
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPackedChunk, unread)));
      if (!file.readAt(offset + (packedSize - unread), chunk)) return {"cannot be read", true};
      unread -= chunk.size();
      stream.next_in = chunk.data();
      stream.avail_in = static_cast<uInt>(chunk.size());
    }
    if (stream.avail_out == 0) {
      stream.next_out = &beyond;
      stream.avail_out = 1;
    }
    const int result = inflate(&stream, Z_NO_FLUSH);
    // Output landing in the spare byte means the stream produced at least one byte past out.
    if (stream.avail_out == 0 && stream.next_out == &beyond + 1) {
      return {"holds more than its declared size"};
    }
    if (result == Z_STREAM_END) {
      // An empty cause means success. An empty out works too: its stream must end having produced
      // nothing.
      return {stream.total_out == out.size() ? "" : "holds less than its declared size"};
    }
    if (result == Z_OK) continue;
    // Z_BUF_ERROR means no progress was possible. With every packed byte already given, that means
    // the stream stopped before its end.
    return {result == Z_BUF_ERROR && unread == 0 ? "ends too soon" : "is damaged"};
  }
}
