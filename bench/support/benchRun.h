// What the benchmark program was asked for on its command line, for the
// benchmarks that keep their set-up from one repetition to the next.
#pragma once

namespace lanthorn::bench {

// The repetitions of each benchmark (--benchmark_repetitions, or the
// BENCHMARK_REPETITIONS variable, as Google Benchmark reads them); 1 without.
int Repetitions();

}  // namespace lanthorn::bench
