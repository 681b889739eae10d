#include "platform/workbook/deflate_pool.h"

#include <cstring>
#include <functional>
#include <zlib.h>

namespace workbook::xlsx {

namespace {

// A fast deflate level: the sheet part of a big export is megabytes of very
// repetitive XML, which this level still shrinks about sevenfold in a quarter
// of the default level's time (and as fast as level 1, a little smaller).
constexpr int kDeflateLevel = 2;

// A thread's buffers, kept from piece to piece: fresh ones of half a
// megabyte each time cost the system a page clearing for every 4 KB.
struct Scratch {
  std::string text;
  std::vector<Bytef> out;
  ColumnNames cols;
  std::vector<char> row;
  RowJob rows;  // gathered from a sheet
};

// What is deflated: the piece's own text, or its segments put together
// in the thread's buffer.
const std::string& render(DeflatePool::Piece& p, Scratch& scratch) {
  if (p.segments.empty()) return p.in;
  scratch.text.clear();
  scratch.text.reserve(p.estimate + p.estimate / 4);
  for (DeflatePool::Piece::Segment& s : p.segments) {
    scratch.text += s.text;
    if (const RowJob::Source& from = s.rows.source; from.sheet) {
      RowJob& rows = scratch.rows;
      rows.rows.clear();
      rows.cells.clear();
      rows.heights = s.rows.heights;
      static const MergeFills kNoFills;
      gatherRows(*from.sheet, *from.styles, from.textIds, from.firstHeld, from.endHeld, from.fromRow, from.toRow,
                 kNoFills, [](const StyleInfo& style) { return style.formatted ? style.id : 0; }, rows);
      renderRows(scratch.text, rows, scratch.cols, scratch.row);
    } else if (!s.rows.empty()) {
      renderRows(scratch.text, s.rows, scratch.cols, scratch.row);
    }
  }
  p.segments.clear();
  return scratch.text;
}

bool deflatePiece(z_stream& z, DeflatePool::Piece& p, const std::string& in, std::vector<Bytef>& out) {
  if (deflateReset(&z) != Z_OK) return false;
  if (!p.dictionary.empty() &&
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(p.dictionary.data()), uInt(p.dictionary.size())) !=
          Z_OK)
    return false;
  p.size = in.size();
  p.crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(in.data()), in.size()));
  const std::size_t room = deflateBound(&z, uLong(in.size())) + 16;
  if (out.size() < room) out.resize(room);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(room);
  const int rc = deflate(&z, p.last ? Z_FINISH : Z_SYNC_FLUSH);
  p.made = room - z.avail_out;
  // The piece keeps only what it made, a fraction of its text.
  p.out.reset(new Bytef[p.made ? p.made : 1]);
  std::memcpy(p.out.get(), out.data(), p.made);
  std::string().swap(p.in);
  return p.last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
}

}  // namespace

// A thread's deflating: its stream and buffers, kept from batch to batch.
class DeflatePool::Deflater {
 public:
  Deflater() {
    std::memset(&z_, 0, sizeof z_);
    ready_ = deflateInit2(&z_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ready_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Deflates the batch's pieces; what that throws (no memory for a piece's
  // text) is kept in the batch for the writer.
  void run(Batch& b) noexcept {
    try {
      for (const auto& p : b.pieces)
        p->failed = !ready_ || !deflatePiece(z_, *p, render(*p, scratch_), scratch_.out);
    } catch (...) {
      b.failure = std::current_exception();
    }
  }

 private:
  z_stream z_;
  bool ready_ = false;
  Scratch scratch_;
};

DeflatePool::DeflatePool(ZipWriter& zip) : zip_(zip) {}

DeflatePool::~DeflatePool() { stop(); }

void DeflatePool::submit(std::unique_ptr<Piece> piece) {
  if (!batch_) batch_ = std::make_unique<Batch>();
  batchBytes_ += piece->in.size() + piece->estimate;
  batch_->pieces.push_back(std::move(piece));
  if (batchBytes_ >= kChunk) dispatch();
}

bool DeflatePool::drain() {
  dispatch();
  while (!order_.empty()) writeOldest();
  // A thread that ended by an exception before it took any batch.
  threads_.check();
  return ok_;
}

ZipWriter::Entry* DeflatePool::newEntry(std::string name) {
  entries_.emplace_back();
  entries_.back().name = std::move(name);
  return &entries_.back();
}

void DeflatePool::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    todo_.clear();
  }
  work_.notify_all();
  threads_.join();
}

void DeflatePool::dispatch() {
  if (!batch_) return;
  if (!started_) {
    started_ = true;
    for (int k = 0; k < threadCount_; ++k) {
      {
        std::lock_guard lock(mutex_);
        ++serving_;
      }
      // Counted off when the work is let go, however its thread ended: even
      // by an exception before serve() began, or with no thread given at all.
      std::shared_ptr<void> leaving(nullptr, [this](void*) { threadLeft(); });
      std::function<void()> work = [this, leaving = std::move(leaving)] { serve(); };
      if (!threads_.tryStart(work)) break;
    }
  }
  while (order_.size() >= inFlight_) writeOldest();
  Batch* b = batch_.get();
  order_.push_back(std::move(batch_));
  batchBytes_ = 0;
  {
    std::lock_guard lock(mutex_);
    todo_.push_back(b);
  }
  work_.notify_one();
}

void DeflatePool::serve() {
  Deflater deflater;
  for (;;) {
    Batch* b = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stop_ || !todo_.empty(); });
      if (todo_.empty()) break;
      b = todo_.front();
      todo_.pop_front();
    }
    deflater.run(*b);
    bool wake;
    {
      std::lock_guard lock(mutex_);
      b->done = true;
      wake = waiting_;
    }
    if (wake) done_.notify_all();
  }
}

void DeflatePool::threadLeft() {
  std::lock_guard lock(mutex_);
  if (--serving_ == 0) done_.notify_all();
}

void DeflatePool::deflateHere() {
  if (!here_) here_ = std::make_unique<Deflater>();
  for (;;) {
    Batch* b = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (todo_.empty()) return;
      b = todo_.front();
      todo_.pop_front();
    }
    here_->run(*b);
    std::lock_guard lock(mutex_);
    b->done = true;
  }
}

void DeflatePool::writeOldest() {
  std::unique_ptr<Batch> b = std::move(order_.front());
  order_.pop_front();
  bool taken;
  {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    done_.wait(lock, [&b, this] { return b->done || serving_ == 0; });
    waiting_ = false;
    taken = b->done;
  }
  // No thread is left to take it: it is still queued, with those after it.
  if (!taken) deflateHere();
  if (b->failure) std::rethrow_exception(b->failure);
  if (!b->done) {
    ok_ = zip_.fail("压缩失败");
    return;
  }
  for (const auto& p : b->pieces) write(*p);
}

void DeflatePool::write(const Piece& p) {
  if (!ok_) return;
  if (p.failed) {
    ok_ = zip_.fail("压缩失败");
    return;
  }
  ZipWriter::Entry& e = *p.entry;
  e.crc = p.first ? p.crc : std::uint32_t(crc32_combine(e.crc, p.crc, z_off_t(p.size)));
  e.size += p.size;
  e.compressed += p.made;
  // A part in one piece has its checksum and sizes before its header is
  // written.
  if (p.first) ok_ = zip_.begin(e);
  ok_ = ok_ && zip_.write({reinterpret_cast<const char*>(p.out.get()), p.made});
  if (ok_ && p.last) ok_ = zip_.end(e, !p.first);
}

void Part::addRows(RowJob&& rows) {
  pending_ += text.size() + rows.estimate();
  segments_.push_back({std::move(text), std::move(rows)});
  text.clear();
}

bool Part::finish() {
  launch(true);
  return pool_.ok();
}

void Part::launch(bool last) {
  // A piece refers back to the last 32 KB of the one before.
  constexpr std::size_t kWindow = 32 * 1024;
  auto piece = std::make_unique<DeflatePool::Piece>();
  piece->entry = entry_;
  piece->first = first_;
  piece->last = last;
  first_ = false;
  piece->dictionary.swap(previousTail_);
  if (segments_.empty()) {
    if (!last) previousTail_.assign(text, text.size() > kWindow ? text.size() - kWindow : 0);
    piece->in.swap(text);
    if (!last) text.reserve(kChunk + kChunk / 8);
  } else {
    // The rows' text is made on the deflating thread: the next piece
    // starts without the last one's text to refer back to.
    if (!text.empty()) segments_.push_back({std::move(text), {}});
    text.clear();
    piece->estimate = pending_ + 64;
    piece->segments = std::move(segments_);
    segments_.clear();
    pending_ = 0;
  }
  pool_.submit(std::move(piece));
}

}  // namespace workbook::xlsx
