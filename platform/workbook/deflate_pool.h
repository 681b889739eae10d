#pragma once
// The threads that deflate the parts of an .xlsx package and the parts
// handed to them piece by piece. Only for the package's writer.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/workbook/xlsx_rows.h"
#include "platform/workbook/xlsx_threads.h"
#include "platform/workbook/xlsx_zip.h"

namespace workbook::xlsx {

// The big parts are deflated in pieces of this size while they are built:
// small enough that the last pieces of a big workbook keep every thread busy.
inline constexpr std::size_t kChunk = 256 * 1024;

// Deflates the pieces of the parts on a few threads of its own and writes
// them into the package in the order they were handed in, so the next part's
// XML is built while the last ones are deflated. Small parts go to a thread
// many at a time, so a workbook of thousands of small sheets pays no thread
// start, hand-over or deflate set-up per sheet; a part deflated in one piece
// gets its local header whole, with no seek back. Each piece of a big part
// starts from the last 32 KB of the one before, as one deflate stream would,
// and ends on a byte boundary, so the pieces laid end to end are one valid
// deflate stream.
//
// The threads read what the queued pieces point to (a sheet's plan, the
// texts' numbers) until stop() returns: whoever owns those calls stop()
// before they go, on every way out of a save.
//
// When the system gives no thread, or every one has ended early, the pieces
// are deflated on the writer's own thread as it waits for them. An exception
// a piece ends with (no memory) is thrown again on the writer's thread.
class DeflatePool {
 public:
  explicit DeflatePool(ZipWriter& zip);
  ~DeflatePool();
  DeflatePool(const DeflatePool&) = delete;
  DeflatePool& operator=(const DeflatePool&) = delete;

  struct Piece {
    // What is deflated: `in` as given or, when there are segments, each
    // one's text and then its rows, put together by the deflating thread.
    std::string in, dictionary;
    struct Segment {
      std::string text;
      RowJob rows;
    };
    std::vector<Segment> segments;
    std::size_t estimate = 0;  // of the size of what the segments make
    ZipWriter::Entry* entry = nullptr;
    bool first = false, last = false;
    std::unique_ptr<unsigned char[]> out;
    std::size_t size = 0;  // of what was deflated
    std::size_t made = 0;
    std::uint32_t crc = 0;
    bool failed = false;
  };

  // Queues a piece; waits for the oldest ones to be written while too many
  // are out.
  void submit(std::unique_ptr<Piece> piece);
  // Writes every piece handed in. False once anything failed; throws what
  // a piece ended with.
  bool drain();
  bool ok() const { return ok_; }
  // A part's entry, kept until the package is written: its pieces may be
  // written after the part is done.
  ZipWriter::Entry* newEntry(std::string name);
  // Ends the threads: the pieces not yet begun are dropped, those being
  // deflated are finished. Nothing is handed in after.
  void stop();

 private:
  struct Batch {
    std::vector<std::unique_ptr<Piece>> pieces;
    bool done = false;
    std::exception_ptr failure;  // what deflating it ended with
  };
  class Deflater;

  void dispatch();
  void serve();
  // Deflates the batches not yet begun here, once no thread is left to.
  void deflateHere();
  void threadLeft();
  // Writes the oldest batch into the package once it is deflated.
  void writeOldest();
  void write(const Piece& p);

  // A thread for each processor, up to eight: once the texts are numbered,
  // the writer mostly waits on these.
  const int threadCount_ = int(std::max(2u, processorThreads()));
  const std::size_t inFlight_ = 2 * std::size_t(threadCount_) + 2;
  ZipWriter& zip_;
  bool ok_ = true;
  std::deque<ZipWriter::Entry> entries_;
  std::unique_ptr<Batch> batch_;  // being filled
  std::size_t batchBytes_ = 0;
  std::deque<std::unique_ptr<Batch>> order_;  // handed to the threads, not yet written
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Batch*> todo_;
  bool stop_ = false, waiting_ = false;
  bool started_ = false;
  int serving_ = 0;  // threads that may still take a batch
  std::unique_ptr<Deflater> here_;  // the writer's own, once it deflates
  // Last, so that it goes first: nothing the threads use goes before them.
  ThreadGroup threads_;
};

// One part being written: XML is appended to `text` and handed to the
// pool in pieces, so a big sheet never sits in memory whole.
class Part {
 public:
  Part(DeflatePool& pool, std::string name) : pool_(pool), entry_(pool.newEntry(std::move(name))) {}
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  std::string text;

  // Rows to follow what `text` holds.
  void addRows(RowJob&& rows);
  // Hands what `text` and the rows hold to the pool once it is large.
  void flushIfLarge() {
    if (pending_ + text.size() >= kChunk) launch(false);
  }
  // False when writing the package has already failed; a later failure
  // shows when the pool is drained.
  bool finish();

 private:
  void launch(bool last);

  DeflatePool& pool_;
  ZipWriter::Entry* entry_;
  bool first_ = true;
  std::string previousTail_;
  std::vector<DeflatePool::Piece::Segment> segments_;
  std::size_t pending_ = 0;  // the size of the segments' text, about
};

}  // namespace workbook::xlsx
