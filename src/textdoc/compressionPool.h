#pragma once
// Blocks of a text cleaned and compressed on worker threads, and handed back in the order they
// were handed in. Blocks are independent of each other, so every thread count gives the same
// records. The pool holds a fixed number of blocks per thread, so memory stays bounded however
// long the text is.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "textdoc/matchSearch.h"
#include "textdoc/tBuf.h"

class tCompressionPool {
 public:
  /// With fewer than two threads there are no workers: each block is compressed on the
  /// caller's thread as it is handed in.
  tCompressionPool(unsigned threads, tMatchFinder find);
  /// Stops the workers once their blocks are done; blocks not taken are dropped.
  ~tCompressionPool();
  tCompressionPool(const tCompressionPool&) = delete;
  tCompressionPool& operator=(const tCompressionPool&) = delete;

  /// True while the pool can take another block.
  bool hasRoom() const { return handedIn_ - taken_ < slots_.size(); }
  /// True while a block handed in has not been taken back.
  bool holdsBlocks() const { return handedIn_ != taken_; }

  /// Hands in the raw text of the next block; needs room.
  void handIn(tBuf block);
  /// The record of the oldest block not yet taken, once it is compressed; needs a block.
  tBuf takeNext();

 private:
  struct tSlot {
    tBuf block;
    bool compressed = false;
  };

  void compress(tBuf& block) const;
  void work();
  tSlot& slotOf(std::size_t block) { return slots_[block % slots_.size()]; }

  tMatchFinder find_;
  std::vector<tSlot> slots_;
  std::size_t handedIn_ = 0;  // blocks handed in, and the next block's number
  std::size_t started_ = 0;   // blocks a worker has begun
  std::size_t taken_ = 0;     // blocks taken back
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable blockHandedIn_;
  std::condition_variable blockCompressed_;
  std::vector<std::thread> workers_;
};
