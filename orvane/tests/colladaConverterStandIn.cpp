// A stand-in for the outside COLLADA converter, for tests: it records its
// arguments, then rebuilds the archive named by -i as a current one at -o,
// its inner document taken from the archive's "source.dae". Environment:
//   LANTHORN_CONVERTER_LOG   file the arguments are appended to, one a line,
//                            each run closed by a line "--end--"
//   LANTHORN_CONVERTER_MODE  "fail": leave everything as it is; "wait": first
//                            create "<log>.started" and wait for "<log>.release"
// An input that is a plain COLLADA document (named ".dae") becomes the inner
// document of the archive written at -o.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bdaeWriter.h"
#include "zipWriter.h"

namespace {

namespace bdae = lanthorn::test::bdae;

void WaitForRelease(const std::string& log) {
  { std::ofstream started(log + ".started"); }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(log + ".release") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = std::getenv("LANTHORN_CONVERTER_LOG");
  const char* modeText = std::getenv("LANTHORN_CONVERTER_MODE");
  const std::string mode = modeText ? modeText : "";
  if (log) {
    std::ofstream out(log, std::ios::app);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    out << "--end--\n";
  }
  if (mode == "wait" && log) WaitForRelease(log);
  if (mode == "fail") return 0;

  std::string input, output;
  bool quantized = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-i") == 0 && i + 1 < argc) input = argv[++i];
    else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
    else if (std::strcmp(argv[i], "-quantized") == 0) quantized = true;
  }
  const std::string inputBytes = bdae::ReadFile(input);
  if (input.size() > 4 && input.compare(input.size() - 4, 4, ".dae") == 0) {
    if (inputBytes.empty()) return 1;
    bdae::ArchiveOptions options;
    options.source = inputBytes;
    return bdae::WriteFile(output, bdae::Archive(inputBytes, options)) ? 0 : 1;
  }
  for (const lanthorn::test::ZipTestEntry& entry : lanthorn::test::ReadZipEntries(inputBytes)) {
    if (entry.name != "source.dae") continue;
    bdae::ArchiveOptions options;
    options.source = entry.data;
    options.quantized = quantized;
    options.notQuantized = !quantized;
    return bdae::WriteFile(output, bdae::Archive(entry.data, options)) ? 0 : 1;
  }
  return 1;
}
