#include "textdoc/compressionPool.h"

#include "textdoc/cleanup.h"
#include "textdoc/compressor.h"

namespace {

// Enough blocks per thread that a worker finding its next block never waits for the reader.
constexpr std::size_t kBlocksPerThread = 4;

}  // namespace

tCompressionPool::tCompressionPool(unsigned threads, tMatchFinder find)
    : find_(find), slots_(threads < 2 ? 1 : threads * kBlocksPerThread) {
  if (threads < 2) return;
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

tCompressionPool::~tCompressionPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  blockHandedIn_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void tCompressionPool::compress(tBuf& block) const {
  cleanText(block);
  compressBlockWith(block, find_);
}

void tCompressionPool::handIn(tBuf block) {
  tSlot& slot = slotOf(handedIn_);
  if (workers_.empty()) {
    compress(block);
    slot = {std::move(block), true};
    ++handedIn_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    slot = {std::move(block), false};
    ++handedIn_;
  }
  blockHandedIn_.notify_one();
}

tBuf tCompressionPool::takeNext() {
  tSlot& slot = slotOf(taken_);
  std::unique_lock lock(mutex_);
  blockCompressed_.wait(lock, [&] { return slot.compressed; });
  slot.compressed = false;
  ++taken_;
  return std::move(slot.block);
}

void tCompressionPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    blockHandedIn_.wait(lock, [this] { return stopping_ || started_ < handedIn_; });
    if (stopping_) return;
    tSlot& slot = slotOf(started_++);
    tBuf block = std::move(slot.block);
    lock.unlock();
    compress(block);
    lock.lock();
    slot.block = std::move(block);
    slot.compressed = true;
    // Only the writer waits for compressed blocks.
    blockCompressed_.notify_one();
  }
}
