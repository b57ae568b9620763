#include "palmdoc/compressionPool.h"

#include <system_error>
#include <utility>

#include "palmdoc/cleanup.h"
#include "palmdoc/compressor.h"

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
  } catch (const std::bad_alloc&) {
    // Nor the memory of another thread.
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

void tCompressionPool::compress(tBlockBatch& batch, std::size_t& done) const {
  // A block is counted once its record is complete; the one that failed is as it was, or
  // cleaned, and cleaning it again changes nothing.
  for (; done < batch.size(); ++done) {
    cleanText(batch[done]);
    compressBlockWith(batch[done], find_);
  }
}

void tCompressionPool::handIn(tBlockBatch batch) {
  tSlot& slot = slotOf(handedIn_);
  if (workers_.empty()) {
    std::size_t done = 0;
    compress(batch, done);
    slot = {std::move(batch), done, true, nullptr};
    ++handedIn_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    slot = {std::move(batch), 0, false, nullptr};
    ++handedIn_;
  }
  batchHandedIn_.notify_one();
}

tBlockBatch tCompressionPool::takeNext() {
  tSlot& slot = slotOf(taken_);
  std::unique_lock lock(mutex_);
  while (!slot.finished) {
    if (started_ < handedIn_) {
      compressNextUnstarted(lock, false);
    } else {
      batchCompressed_.wait(lock);
    }
  }
  slot.finished = false;
  ++taken_;
  // A batch whose compression failed on the caller's thread fails here.
  if (slot.failure) std::rethrow_exception(std::exchange(slot.failure, nullptr));
  tBlockBatch batch = std::move(slot.batch);
  std::size_t done = std::exchange(slot.done, 0);
  lock.unlock();
  // What a worker gave back for want of memory, the caller's thread finishes.
  compress(batch, done);
  return batch;
}

bool tCompressionPool::compressNextUnstarted(std::unique_lock<std::mutex>& lock, bool onWorker) {
  tSlot& slot = slotOf(started_++);
  tBlockBatch batch = std::move(slot.batch);
  std::size_t done = slot.done;
  lock.unlock();
  std::exception_ptr failure;
  bool outOfMemory = false;
  try {
    compress(batch, done);
  } catch (const std::bad_alloc&) {
    outOfMemory = onWorker;
    if (!onWorker) failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  slot.batch = std::move(batch);
  slot.done = done;
  slot.failure = failure;
  slot.finished = true;
  return !outOfMemory;
}

void tCompressionPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    batchHandedIn_.wait(lock, [this] { return stopping_ || started_ < handedIn_; });
    if (stopping_) return;
    const bool goesOn = compressNextUnstarted(lock, true);
    // Only the caller waits for compressed batches.
    batchCompressed_.notify_one();
    // A worker that ran out of memory retires: the caller's thread does its share.
    if (!goesOn) return;
  }
}
