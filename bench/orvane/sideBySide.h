// Two sides of a comparison timed alternately in one run: each benchmark
// iteration runs the first side once and the second once, each timed on its
// own; the counters give both medians and both minimums (milliseconds) and
// the ratio of the first median to the second. Alternating keeps both sides under the same
// machine load, which a shared machine changes from second to second.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace orvane::bench {

inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// `between` runs after each side, untimed (e.g. giving the driver back the
// state a bare loop changed).
template <class First, class Second, class Between>
void sideBySide(benchmark::State& state, const std::string& firstName, First first, const std::string& secondName,
                Second second, Between between) {
  std::vector<double> firstTimes, secondTimes;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto start = Clock::now();
    first();
    firstTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    state.PauseTiming();
    between();
    state.ResumeTiming();
    start = Clock::now();
    second();
    secondTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    state.PauseTiming();
    between();
    state.ResumeTiming();
  }
  const double firstMedian = medianOf(firstTimes);
  const double secondMedian = medianOf(secondTimes);
  state.counters[firstName + "_ms"] = firstMedian;
  state.counters[secondName + "_ms"] = secondMedian;
  if (!firstTimes.empty()) {
    state.counters[firstName + "_min_ms"] = *std::min_element(firstTimes.begin(), firstTimes.end());
    state.counters[secondName + "_min_ms"] = *std::min_element(secondTimes.begin(), secondTimes.end());
  }
  state.counters["ratio"] = secondMedian > 0 ? firstMedian / secondMedian : 0;
}

template <class First, class Second>
void sideBySide(benchmark::State& state, const std::string& firstName, First first, const std::string& secondName,
                Second second) {
  sideBySide(state, firstName, first, secondName, second, [] {});
}

}  // namespace orvane::bench
