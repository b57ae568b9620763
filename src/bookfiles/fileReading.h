#pragma once
// Books opened for reading: a database as the byte source its format reads, a text as a stream.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "bookfiles/outcome.h"
#include "common/bytes.h"
#include "platform/platform.h"

struct tStreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
/// A stream that closes itself.
using tStream = std::unique_ptr<std::FILE, tStreamCloser>;

/// Why a file could not be opened for reading, as the conversions say it.
tStepResult failureOf(const platform::tOpened& opened);

struct tOpenedSource {
  std::optional<tByteSource> source;
  tStepResult failure;  // when there is no source
};

/// The regular file `path`, opened for reading only (platform::openRegularFile), read through a
/// buffer of `buffer` bytes where it is not 0.
tOpenedSource openByteSource(const std::string& path, std::size_t buffer = 0);
