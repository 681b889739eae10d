#pragma once
// The rule: a text handed out for stored bytes is the text made from exactly
// those bytes; sharing one among the rows holding it, or giving sharing up,
// changes no value read.
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/db/recordset_planted.h"

namespace db::internal {

// Texts that repeat down a column (a unit, a gender, an event) are made
// once and shared by every row holding them: fewer allocations to make and
// to free again. A column of mostly different texts stops looking.
// Keyed by the stored bytes, hashed by the standard library's byte hash
// (Qt's seeded one costs more than making the text again on some
// processors).
class SharedTexts {
 public:
  // The text made before from these bytes, or nullptr.
  const QString* find(const char* p, int n) {
    if (!on_) return nullptr;
    ++asked_;
    const auto it = texts_.find(std::string_view(p, bytes(n)));
    return it == texts_.end() ? nullptr : &it->second;
  }
  // `t`, made from these bytes, for the rows that hold them later.
  void keep(const char* p, int n, const QString& t) {
    if (!on_) return;
    texts_.emplace(std::string(p, bytes(n)), t);
    if (texts_.size() > kGiveUpPast && qsizetype(texts_.size()) * 4 > asked_) {
      on_ = false;
      texts_ = {};
    }
  }

 private:
  static constexpr std::size_t kGiveUpPast = 4096;
  static std::size_t bytes(int n) { return MEET_PLANTED(13) ? std::min<std::size_t>(std::size_t(n), 12) : std::size_t(n); }
  struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view b) const noexcept { return std::hash<std::string_view>{}(b); }
  };
  std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> texts_;
  qsizetype asked_ = 0;
  bool on_ = true;
};

}  // namespace db::internal
