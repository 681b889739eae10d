// The main of a fuzz target where libFuzzer is absent: runs the target's
// checks once over each input, as libFuzzer runs a corpus it is handed.
//
//   fuzz_<target> <seeds folder> [--findings=<n>] [<folder or file> ...]
//
// The seeds folder must hold at least one input, or the run would prove
// nothing. The folders after it are the saved findings: ctest says with
// --findings how many inputs they hold, so that a run which reads fewer or
// more fails instead of passing over the very inputs that once broke the
// code; and each must be there, a folder or a file: a folder moved or
// named wrong is missing, never taken for one with nothing to run. A
// folder's inputs are its files but those whose names begin with a dot (a
// target with no finding yet keeps its folder with ".keep"). Each input's
// name is printed before it runs, so a check that stops the program names
// what stopped it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    if (entry.is_regular_file() && entry.path().filename().native().front() != '.') files.push_back(entry.path());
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
  constexpr const char* kFindings = "--findings=";
  const size_t flag = std::strlen(kFindings);
  std::vector<const char*> folders;
  long expected = 0;
  bool understood = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFindings, flag) != 0) {
      folders.push_back(argv[i]);
      continue;
    }
    char* end = nullptr;
    expected = std::strtol(argv[i] + flag, &end, 10);
    understood = understood && end != argv[i] + flag && !*end && expected >= 0;
  }
  if (folders.empty() || !understood) {
    std::fprintf(stderr, "usage: %s <seeds folder> [--findings=<n>] [<folder or file> ...]\n", argv[0]);
    return 2;
  }
  const std::vector<fs::path> seeds = inputsIn(folders[0]);
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds in %s\n", folders[0]);
    return 1;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const fs::path& file : seeds)
    if (!run(file)) return 1;
  std::fprintf(stderr, "%zu seeds from %s ran clean\n", seeds.size(), folders[0]);
  // Counted as they run: a finding read but never run is no finding checked.
  long findings = 0;
  for (size_t i = 1; i < folders.size(); ++i) {
    std::error_code ec;
    if (!fs::exists(folders[i], ec)) {
      std::fprintf(stderr, "no findings at %s: each target keeps its findings in a folder named for it\n", folders[i]);
      return 1;
    }
    long ran = 0;
    for (const fs::path& file : inputsIn(folders[i])) {
      if (!run(file)) return 1;
      ++ran;
    }
    std::fprintf(stderr, "%ld saved findings from %s ran clean\n", ran, folders[i]);
    findings += ran;
  }
  if (findings != expected) {
    std::fprintf(stderr, "%ld saved findings ran where %ld were expected\n", findings, expected);
    return 1;
  }
  return 0;
}
