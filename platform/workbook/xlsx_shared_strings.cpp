#include "platform/workbook/xlsx_shared_strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string_view>

#include "platform/workbook/xlsx_text.h"
#include "platform/workbook/xlsx_threads.h"

namespace workbook::xlsx {

namespace {

// The file format reads "_xHHHH_" in a text as an escaped character; a text
// that holds such a sequence literally gets its underscore escaped, so the
// sequence reads back as written.
QString escapeLiteralEscapes(const QString& text) {
  auto isHex = [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
  QString escaped;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && isHex(text[i + 2]) &&
        isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_') {
      escaped += QLatin1String("_x005F_");
      continue;
    }
    escaped += text[i];
  }
  return escaped;
}

// Fewer texts are numbered on one thread.
constexpr std::size_t kTextsForThreads = 16384;
// The threads that write the items out.
constexpr unsigned kItemThreads = 2;

// A cell's text as the numbering reads it, kept together so the texts
// are not looked up through their cells again.
struct Text {
  std::size_t hash;
  const QChar* data;
  std::uint32_t size;
  bool value;
};

std::u16string_view viewOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}
// The thread a hash falls to: its top bits scaled to the thread count.
unsigned shareOf(std::size_t hash, unsigned threads) {
  return unsigned(((hash >> 32) * threads) >> 32);
}

// For each of the value texts `mine` (in order), the place of the first
// text equal to it. Each text, its table slot and the text in that slot
// are asked for a few texts ahead, so the waits on memory overlap.
std::vector<std::uint32_t> firstUses(const Text* all, const std::vector<std::uint32_t>& mine) {
  struct Slot {
    std::size_t hash;
    const QChar* data;
    std::uint32_t size;
    std::uint32_t at;  // the text's place + 1; 0 for a free slot
  };
  std::vector<Slot> table(std::size_t(1) << 12);
  std::size_t mask = table.size() - 1, used = 0;
  std::vector<std::uint32_t> firsts(mine.size());
  constexpr std::size_t kText = 16, kSlot = 8, kStored = 4;
  for (std::size_t j = 0; j < mine.size(); ++j) {
    if (j + kText < mine.size()) __builtin_prefetch(all[mine[j + kText]].data);
    if (j + kSlot < mine.size()) __builtin_prefetch(&table[all[mine[j + kSlot]].hash & mask]);
    if (j + kStored < mine.size())
      if (const Slot& s = table[all[mine[j + kStored]].hash & mask]; s.at) __builtin_prefetch(s.data);
    const std::uint32_t k = mine[j];
    const Text& x = all[k];
    std::size_t i = x.hash & mask;
    // A text often shares its characters with its first use (one value
    // written to two sheets): then they need not be read.
    for (; table[i].at; i = (i + 1) & mask) {
      const Slot& s = table[i];
      if (s.hash == x.hash && s.size == x.size &&
          (s.data == x.data || std::memcmp(s.data, x.data, x.size * sizeof(QChar)) == 0))
        break;
    }
    if (table[i].at) {
      firsts[j] = table[i].at - 1;
      continue;
    }
    firsts[j] = k;
    if ((++used) * 2 > table.size()) {
      std::vector<Slot> old(table.size() * 2);
      old.swap(table);
      mask = table.size() - 1;
      for (const Slot& s : old)
        if (s.at) {
          std::size_t h = s.hash & mask;
          while (table[h].at) h = (h + 1) & mask;
          table[h] = s;
        }
      i = x.hash & mask;
      while (table[i].at) i = (i + 1) & mask;
    }
    table[i] = {x.hash, x.data, x.size, k + 1};
  }
  return firsts;
}

// The spreadsheet program's escapes in a text kept literal.
QString escapedForm(const QString& text) {
  return viewOf(text).find(u"_x") != std::u16string_view::npos ? escapeLiteralEscapes(text) : text;
}
// Whether the escaped text fits a cell. The escapes at most double a
// text, so a short one is not looked at.
bool fits(const QString& text) {
  if (text.size() * 2 <= kMaxCellText) return true;
  const QString stored = escapedForm(text);
  if (stored.size() <= kMaxCellText) return true;
  qsizetype points = 0;
  for (QChar c : stored) points += c.isLowSurrogate() ? 0 : 1;
  return points <= kMaxCellText;
}

// Most texts hold no literal escape, nul, control character or
// surrogate: those are encoded and escaped straight into `out`.
bool appendPlainItem(std::string& out, const QString& text) {
  const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
  const std::size_t n = std::size_t(text.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if ((c < 0x20 && c != '\t' && c != '\n') || (c >= 0xD800 && c <= 0xDFFF) ||
        (c == u'_' && i + 1 < n && s[i + 1] == u'x'))
      return false;
  }
  auto space = [](char16_t c) { return c == ' ' || c == '\t' || c == '\n'; };
  out += n && (space(s[0]) || space(s[n - 1])) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
  const std::size_t at = out.size();
  out.resize(at + n * 5);  // "&amp;" is the longest any character gets
  char* to = out.data() + at;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      switch (c) {
        case '&': std::memcpy(to, "&amp;", 5); to += 5; break;
        case '<': std::memcpy(to, "&lt;", 4); to += 4; break;
        case '>': std::memcpy(to, "&gt;", 4); to += 4; break;
        default: *to++ = char(c);
      }
    } else if (c < 0x800) {
      *to++ = char(0xC0 | (c >> 6));
      *to++ = char(0x80 | (c & 0x3F));
    } else {
      *to++ = char(0xE0 | (c >> 12));
      *to++ = char(0x80 | ((c >> 6) & 0x3F));
      *to++ = char(0x80 | (c & 0x3F));
    }
  }
  out.resize(std::size_t(to - out.data()));
  out += "</t></si>";
  return true;
}

void appendItem(std::string& out, const QString& text) {
  if (appendPlainItem(out, text)) return;
  QString stored = escapedForm(text);
  if (viewOf(text).find(char16_t(0)) != std::u16string_view::npos) stored.truncate(stored.indexOf(QChar(0)));
  const std::string s = utf8(stored);
  // Control characters other than tab and line feed are written as
  // "_xHHHH_".
  std::string esc;
  const std::string* v = &s;
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t' && c != '\n') {
      esc.reserve(s.size() + 16);
      for (unsigned char d : s) {
        if (d < 0x20 && d != '\t' && d != '\n') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "_x%04X_", d);
          esc += buf;
        } else {
          esc += char(d);
        }
      }
      v = &esc;
      break;
    }
  auto space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const bool preserve = !v->empty() && (space(v->front()) || space(v->back()));
  out += preserve ? "<si><t xml:space=\"preserve\">" : "<si><t>";
  appendData(out, *v);
  out += "</t></si>";
}

}  // namespace

bool SharedStrings::number(const std::vector<const QString*>& texts, std::vector<int>& ids) {
  const std::size_t n = texts.size();
  const unsigned threads =
      n < kTextsForThreads ? 1u : processorThreads();
  // Filled by the threads, not set to zero first.
  const std::unique_ptr<Text[]> all(new Text[n]);
  // shares[t][u]: the value texts of the t-th stretch whose hash falls
  // to thread u, in order.
  std::vector<std::vector<std::vector<std::uint32_t>>> shares(threads);
  std::vector<std::size_t> nulLed(threads, 0);
  onThreads(threads, [&](unsigned t) {
    shares[t].resize(threads);
    for (auto& share : shares[t]) share.reserve(n / threads / threads + 16);
    for (std::size_t k = n * t / threads, end = n * (t + 1) / threads; k < end; ++k) {
      const QString& s = *texts[k];
      Text& x = all[k];
      x.data = s.constData();
      x.size = std::uint32_t(s.size());
      x.value = isValueText(s);
      x.hash = x.value ? std::hash<std::u16string_view>()(viewOf(s)) : 0;
      if (x.value) shares[t][shareOf(x.hash, threads)].push_back(std::uint32_t(k));
      else if (x.size) ++nulLed[t];
    }
  });
  nulLed_ = std::accumulate(nulLed.begin(), nulLed.end(), std::size_t(0));
  // Each text's first use, in order, from the share of the hashes each
  // thread matched.
  std::vector<std::vector<std::uint32_t>> firsts(threads);
  onThreads(threads, [&](unsigned u) {
    std::vector<std::uint32_t> mine;
    for (unsigned t = 0; t < threads; ++t) mine.insert(mine.end(), shares[t][u].begin(), shares[t][u].end());
    firsts[u] = firstUses(all.get(), mine);
  });

  ids.assign(n, -1);
  std::vector<std::size_t> next(threads, 0);
  std::vector<std::uint32_t> kept;  // the texts numbered, by number
  bool fit = true;
  for (std::size_t k = 0; k < n; ++k) {
    if (!all[k].value) continue;
    ++count_;
    const unsigned share = shareOf(all[k].hash, threads);
    const std::uint32_t first = firsts[share][next[share]++];
    if (first != k) {
      ids[k] = ids[first];
    } else if (fits(*texts[k])) {
      ids[k] = int(kept.size());
      kept.push_back(std::uint32_t(k));
    }
    fit = fit && ids[k] >= 0;
  }
  unique_ = kept.size();

  // The items are written out while the sheets are, on two threads that
  // leave the rest of the processors to the sheets: xml() waits for them.
  const unsigned writers = std::min(threads, kItemThreads);
  pieces_.assign(writers, {});
  kept_ = std::move(kept);
  texts_ = &texts;
  if (writers == 1) {
    writeItems(0, 1);
  } else {
    for (unsigned t = 0; t < writers; ++t) writers_.start([this, t, writers] { writeItems(t, writers); });
  }
  return fit;
}

std::string SharedStrings::xml() {
  writers_.wait();
  std::size_t size = 200;
  for (const std::string& p : pieces_) size += p.size();
  std::string h = kXmlDeclaration;
  h.reserve(size);
  h += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
  appendInt(h, count_);
  h += "\" uniqueCount=\"";
  appendInt(h, long(unique_));
  h += "\">";
  for (const std::string& p : pieces_) h += p;
  h += "</sst>";
  return h;
}

void SharedStrings::writeItems(unsigned t, unsigned threads) {
  const std::size_t begin = kept_.size() * t / threads, end = kept_.size() * (t + 1) / threads;
  std::size_t room = 0;
  for (std::size_t i = begin; i < end; ++i) room += std::size_t((*texts_)[kept_[i]]->size()) * 3 + 32;
  pieces_[t].reserve(room);
  for (std::size_t i = begin; i < end; ++i) appendItem(pieces_[t], *(*texts_)[kept_[i]]);
}

}  // namespace workbook::xlsx
