// The seed programs' one job: write named files into the folder given as the
// only argument, for a fuzz target to start its corpus from.
#pragma once

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include "buildPaths.h"

namespace lanthorn::fuzz {

struct SSeed {
  const char* name;
  std::string bytes;
};

// The program's exit status: 0 when every seed was written, 2 for a wrong
// command line.
inline int WriteSeeds(int argc, char** argv, std::initializer_list<SSeed> seeds) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  for (const SSeed& seed : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    out.close();
    if (!out) return 1;
  }
  return 0;
}

// An input a target found a fault with, kept in the source tree's findings
// folder (LANTHORN_FUZZ_FINDINGS) as libFuzzer wrote it; empty when it cannot
// be read.
#ifdef LANTHORN_FUZZ_FINDINGS
inline std::string Finding(const char* name) {
  std::ifstream in(std::string(LANTHORN_FUZZ_FINDINGS) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
#endif

}  // namespace lanthorn::fuzz
