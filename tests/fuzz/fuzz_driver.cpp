// The main of a fuzz target where libFuzzer is absent: runs the target's
// checks once over each input, as libFuzzer runs a corpus it is handed.
//
//   fuzz_<target> <seeds folder> [<folder or file> ...]
//
// The seeds folder must hold at least one input, or the run would prove
// nothing; the folders after it (the saved findings) may be missing or empty.
// Each input's name is printed before it runs, so a check that stops the
// program names what stopped it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsIn(const fs::path& where) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_regular_file(where, ec)) return {where};
  if (!fs::is_directory(where, ec)) return files;
  for (const auto& entry : fs::directory_iterator(where))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool run(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A buffer of the input's own size, as libFuzzer hands it, so that a
  // sanitized build sees a read past its end.
  const size_t size = bytes.size();
  std::unique_ptr<uint8_t[]> data(new uint8_t[size ? size : 1]);
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::fprintf(stderr, "%s\n", file.c_str());
  std::fflush(stderr);
  LLVMFuzzerTestOneInput(data.get(), size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seeds folder> [<folder or file> ...]\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs = inputsIn(argv[1]);
  const size_t seeds = inputs.size();
  if (seeds == 0) {
    std::fprintf(stderr, "no seeds in %s\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::vector<fs::path> found = inputsIn(argv[i]);
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const fs::path& file : inputs)
    if (!run(file)) return 1;
  std::fprintf(stderr, "%zu inputs ran clean (%zu seeds)\n", inputs.size(), seeds);
  return 0;
}
