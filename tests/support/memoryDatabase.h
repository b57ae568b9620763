#pragma once
// A PalmDoc database written into memory, as a file would hold it.

#include <algorithm>
#include <span>

#include "palmdoc/pdbWriter.h"
#include "support/pdbBuilder.h"

class tMemoryDatabase final : public tDatabaseSink {
 public:
  bool append(std::span<const unsigned char> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool overwrite(std::uint64_t offset, std::span<const unsigned char> bytes) override {
    if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
  }
  const tTestBytes& bytes() const { return bytes_; }

 private:
  tTestBytes bytes_;
};

/// Gives the bytes of `text` in order; false once asked for more than it holds. `text` must
/// outlive the reader.
inline tTextReader memoryReader(const tTestBytes& text) {
  auto next = std::make_shared<std::size_t>(0);
  return [&text, next](std::span<unsigned char> out) {
    if (out.size() > text.size() - *next) return false;
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(*next), out.size(), out.begin());
    *next += out.size();
    return true;
  };
}
