#pragma once
// Sets and maps keyed by text for the bulk steps that look up one key per row.
// Qt's own string hash is seeded and, where the processor offers it, built on
// AES rounds that cost a hundred nanoseconds and more a key on some machines;
// over 200,000 rows that outweighs the step. The standard library's byte hash
// of the UTF-16 units is an order of magnitude cheaper and just as good for
// these keys, which come from the meet's own file.
#include <QString>

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace text {

struct TextHash {
  std::size_t operator()(const QString& s) const noexcept {
    return std::hash<std::u16string_view>{}(
        std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())));
  }
};

using TextSet = std::unordered_set<QString, TextHash>;
template <class V>
using TextMap = std::unordered_map<QString, V, TextHash>;

}  // namespace text
