/*
 * Wraps the database stream so that every failed write, seek or close throws tWriteFailed, and
 * keeps a running byte position so that callers need not ask the stream where it is.
 */
#include "textdoc/databaseOutput.h"

#include "platform/platform.h"
#include "textdoc/bigEndian.h"

namespace {

void check(bool done) {
  if (!done) throw tWriteFailed{};
}

}  // namespace

tDatabaseOutput::tDatabaseOutput(std::FILE* stream) : stream_(stream) {
  std::setvbuf(stream, nullptr, _IOFBF, kStreamBuffer);
}

void tDatabaseOutput::put(const void* bytes, std::size_t size) {
  check(std::fwrite(bytes, 1, size, stream_.get()) == size);
  position_ += size;
}

void tDatabaseOutput::putBig16(std::uint32_t value) {
  check(writeBig16(value, stream_.get()) == 1);
  position_ += 2;
}

void tDatabaseOutput::putBig32(std::uint32_t value) {
  check(writeBig32(value, stream_.get()) == 1);
  position_ += 4;
}

// The position changes only after the seek succeeds.
void tDatabaseOutput::seek(std::uint64_t offset) {
  check(platform::seekTo(stream_.get(), offset));
  position_ = offset;
}

void tDatabaseOutput::close() {
  check(std::fclose(stream_.release()) == 0);
}
