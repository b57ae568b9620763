#pragma once
// Blocks of a text cleaned and compressed on several threads, and handed back in the order they
// were handed in. Blocks are independent of each other, so every thread count gives the same
// records. They travel in batches of consecutive blocks, so that the threads meet once a batch
// rather than once a block; the pool holds a fixed number of batches per thread, so memory stays
// bounded however long the text is. The caller's thread is one of the threads: while it waits
// for a batch it compresses the next one no worker has begun. Threads the system will not give,
// and workers that run out of memory, leave their share to the caller's thread, so that a text
// converts wherever one thread would convert it.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "palmdoc/matchSearch.h"
#include "palmdoc/tBuf.h"

/// Consecutive blocks of a text: raw when handed in, their records when taken back.
using tBlockBatch = std::vector<tBuf>;

class tCompressionPool {
 public:
  /// The most blocks a batch should hold.
  static constexpr std::size_t kBlocksPerBatch = 8;

  /// `threads` counts the caller's thread: with fewer than two there are no workers, and each
  /// batch is compressed as it is handed in.
  tCompressionPool(unsigned threads, tMatchFinder find);
  /// Stops the workers once their batches are done; batches not taken are dropped.
  ~tCompressionPool();
  tCompressionPool(const tCompressionPool&) = delete;
  tCompressionPool& operator=(const tCompressionPool&) = delete;

  /// True while the pool can take another batch.
  bool hasRoom() const { return handedIn_ - taken_ < slots_.size(); }
  /// True while a batch handed in has not been taken back.
  bool holdsBatches() const { return handedIn_ != taken_; }

  /// Hands in the next batch; needs room.
  void handIn(tBlockBatch batch);
  /// The records of the oldest batch not yet taken, once they are compressed; needs a batch.
  /// Throws what the batch's compression threw on the caller's thread.
  tBlockBatch takeNext();

 private:
  struct tSlot {
    tBlockBatch batch;
    std::size_t done = 0;        // its first blocks that are compressed
    bool finished = false;       // every block is compressed, or the compression ended
    std::exception_ptr failure;  // what ended the batch's compression
  };

  /// Compresses the blocks of `batch` from `done` on, counting them in `done`.
  void compress(tBlockBatch& batch, std::size_t& done) const;
  /// Compresses the oldest batch that no thread has begun; `lock` holds the mutex, and is
  /// let go meanwhile. False when a worker ran out of memory: it gives the batch back.
  bool compressNextUnstarted(std::unique_lock<std::mutex>& lock, bool onWorker);
  void work();
  tSlot& slotOf(std::size_t batch) { return slots_[batch % slots_.size()]; }

  tMatchFinder find_;
  std::vector<tSlot> slots_;
  std::size_t handedIn_ = 0;  // batches handed in, and the next batch's number
  std::size_t started_ = 0;   // batches a thread has begun
  std::size_t taken_ = 0;     // batches taken back
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable batchHandedIn_;
  std::condition_variable batchCompressed_;
  std::vector<std::thread> workers_;
};
