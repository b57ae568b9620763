/*
 * Opens a regular file as a byte source that reads at any offset, and turns a failed open into the
 * outcome the conversions report. The source's reader holds a shared pointer to the open file, so
 * the stream stays open as long as that reader does.
 */
#include "bookfiles/fileReading.h"

#include <cstdio>

namespace {

// Reads that follow each other, as record after record does, need no seek.
struct tOpenFile {
  tStream stream;
  // The offset the stream stands at; a short read advances it only by the bytes got.
  std::uint64_t position = 0;

  bool readAt(std::uint64_t offset, std::span<unsigned char> out) {
    // A read at 100 bytes after one of 100 bytes at 0 skips the seek.
    if (offset != position) {
      if (!platform::seekTo(stream.get(), offset)) return false;
      position = offset;
    }
    const std::size_t got = std::fread(out.data(), 1, out.size(), stream.get());
    position += got;
    return got == out.size();
  }
};

}  // namespace

tStepResult failureOf(const platform::tOpened& opened) {
  using tKind = platform::tOpened::tKind;
  switch (opened.kind) {
    case tKind::opened:
      return {};
    case tKind::missing:
      return {tOutcome::missing, {}};
    case tKind::notRegular:
      return {tOutcome::notRegular, {}};
    case tKind::failed:
      // Only a failed open carries the system's reason.
      break;
  }
  return {tOutcome::cannotOpen, opened.reason};
}

tOpenedSource openByteSource(const std::string& path, std::size_t buffer) {
  const platform::tOpened opened = platform::openRegularFile(path);
  auto file = std::make_shared<tOpenFile>(tOpenFile{tStream(opened.stream)});
  // A failed open leaves the stream null.
  if (!file->stream) return {std::nullopt, failureOf(opened)};
  // The buffer must be set before the first read, so it is set right after the open.
  if (buffer != 0) std::setvbuf(file->stream.get(), nullptr, _IOFBF, buffer);
  const auto size = platform::regularFileSize(file->stream.get());
  if (!size) return {std::nullopt, {tOutcome::cannotOpen, platform::lastFailure()}};
  return {tByteSource{*size,
                      [file](std::uint64_t offset, std::span<unsigned char> out) {
                        return file->readAt(offset, out);
                      }},
          {}};
}
