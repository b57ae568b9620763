#include "textdoc/compressionPool.h"

#include <system_error>
#include <utility>

#include "textdoc/cleanup.h"
#include "textdoc/compressor.h"

namespace {

// Two batches a thread: one to work on, one waiting, so that no worker waits for the reader.
constexpr std::size_t kBatchesPerThread = 2;

}  // namespace

tCompressionPool::tCompressionPool(unsigned threads, tMatchFinder find)
    : find_(find), slots_(threads < 2 ? 1 : threads * kBatchesPerThread) {
  if (threads < 2) return;
  workers_.reserve(threads - 1);
  try {
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The system has no more threads to give: the ones started, and the caller's, do the work.
  }
}

tCompressionPool::~tCompressionPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  batchHandedIn_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void tCompressionPool::compress(tBlockBatch& batch) const {
  for (tBuf& block : batch) {
    cleanText(block);
    compressBlockWith(block, find_);
  }
}

void tCompressionPool::handIn(tBlockBatch batch) {
  tSlot& slot = slotOf(handedIn_);
  if (workers_.empty()) {
    compress(batch);
    slot = {std::move(batch), true, nullptr};
    ++handedIn_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    slot = {std::move(batch), false, nullptr};
    ++handedIn_;
  }
  batchHandedIn_.notify_one();
}

tBlockBatch tCompressionPool::takeNext() {
  tSlot& slot = slotOf(taken_);
  std::unique_lock lock(mutex_);
  while (!slot.compressed) {
    if (started_ < handedIn_) {
      compressNextUnstarted(lock);
    } else {
      batchCompressed_.wait(lock);
    }
  }
  slot.compressed = false;
  ++taken_;
  // A batch whose compression failed, on whichever thread, fails here.
  if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
  return std::move(slot.batch);
}

void tCompressionPool::compressNextUnstarted(std::unique_lock<std::mutex>& lock) {
  tSlot& slot = slotOf(started_++);
  tBlockBatch batch = std::move(slot.batch);
  lock.unlock();
  std::exception_ptr failure;
  try {
    compress(batch);
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  slot.batch = std::move(batch);
  slot.failure = failure;
  slot.compressed = true;
}

void tCompressionPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    batchHandedIn_.wait(lock, [this] { return stopping_ || started_ < handedIn_; });
    if (stopping_) return;
    compressNextUnstarted(lock);
    // Only the caller waits for compressed batches.
    batchCompressed_.notify_one();
  }
}
