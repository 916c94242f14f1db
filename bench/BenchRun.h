#pragma once

// How every benchmark runs: by hand with the sizes and rounds its figures are
// read at, or in CI's smoke run (ZORVA_BENCH_SMOKE set; ctest -L bench-smoke),
// once on small sizes, to show that it runs and measures what it claims. A
// smoke run's figures mean nothing: it fails on a crash or an error, never on
// a ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zorva::bench {

inline bool smokeRun() {
  static const bool smoke = std::getenv("ZORVA_BENCH_SMOKE") != nullptr;
  return smoke;
}

// `value`, or `smokeValue` in the smoke run.
template <typename T>
T sized(T value, T smokeValue) {
  return smokeRun() ? smokeValue : value;
}

// For a benchmark that chooses its own number of rounds: one in the smoke run
// (BENCHMARK(…)->Apply(bench::oneRoundInSmokeRun)).
inline void oneRoundInSmokeRun(benchmark::internal::Benchmark* b) {
  if (smokeRun()) b->Iterations(1);
}

// Errors met beside a benchmark's own checks (a view's QML errors); any fails the run.
inline int& otherErrors() {
  static int count = 0;
  return count;
}

// The console's report, remembering whether any benchmark ended in an error.
class Reporter : public benchmark::ConsoleReporter {
 public:
  bool failed = false;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) failed = failed || run.error_occurred;
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the benchmarks the arguments pick (all by default) through `reporter`
// (the console's when null). 1 when one ended in an error or none ran.
inline int runBenchmarks(int* argc, char** argv, Reporter* reporter = nullptr) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  Reporter own;
  Reporter& used = reporter ? *reporter : own;
  const size_t ran = benchmark::RunSpecifiedBenchmarks(&used);
  benchmark::Shutdown();
  if (ran == 0) std::fprintf(stderr, "no benchmark ran\n");
  if (otherErrors() > 0) std::fprintf(stderr, "%d error(s) besides the benchmarks' own\n", otherErrors());
  return ran == 0 || used.failed || otherErrors() > 0 ? 1 : 0;
}

}  // namespace zorva::bench
