// Main of every benchmark program: Google Benchmark in a home of the run's
// own (HOME, the per-user folders and the temporary folder in one temporary
// folder, removed at the end), so that what a benchmark's editor or engine
// stores as a user's (settings, caches, the data folders) never lands in the
// real home. The working folder stays where the program was started: output
// files named on the command line go where their names say.
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "benchRun.h"
#include "runHome.h"

namespace {

int sRepetitions = 1;

// Google Benchmark's own reading: the variable first, the last switch wins.
void ReadRepetitions(int argc, char** argv) {
  if (const char* variable = std::getenv("BENCHMARK_REPETITIONS")) sRepetitions = std::atoi(variable);
  const char kSwitch[] = "--benchmark_repetitions=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kSwitch, sizeof kSwitch - 1) == 0)
      sRepetitions = std::atoi(argv[i] + sizeof kSwitch - 1);
  }
  if (sRepetitions < 1) sRepetitions = 1;
}

}  // namespace

int lanthorn::bench::Repetitions() { return sRepetitions; }

int main(int argc, char** argv) {
  const lanthorn::support::ScopedRunHome runHome("lanthorn-bench");
  ReadRepetitions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
