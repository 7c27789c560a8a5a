// Main of every benchmark program: Google Benchmark in a home of the run's
// own (HOME, the per-user folders and the temporary folder in one temporary
// folder, removed at the end), so that what a benchmark's editor or engine
// stores as a user's (settings, caches, the data folders) never lands in the
// real home. The working folder stays where the program was started: output
// files named on the command line go where their names say.
#include <benchmark/benchmark.h>

#include "runHome.h"

int main(int argc, char** argv) {
  const lanthorn::support::ScopedRunHome runHome("lanthorn-bench");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
