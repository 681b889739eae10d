#pragma once
// Work of the .xlsx package's writer spread over the processors.
#include <algorithm>
#include <thread>
#include <vector>

namespace workbook::xlsx {

// Threads for work spread over the processors: one for each, up to eight.
inline unsigned processorThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// Runs work(0) .. work(count - 1), each on a thread of its own but the first,
// which runs here.
template <typename F>
void onThreads(unsigned count, F&& work) {
  std::vector<std::thread> others;
  others.reserve(count > 0 ? count - 1 : 0);
  for (unsigned t = 1; t < count; ++t) others.emplace_back([&work, t] { work(t); });
  work(0);
  for (std::thread& t : others) t.join();
}

}  // namespace workbook::xlsx
