// getConnex (both methods) and dijkstra against one read of the same matrix
// that counts its non-zero entries, on three patterns and three sizes. After
// the usual table it prints each routine's time as a ratio to that read.
#include "quorvex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Symmetric matrices with positive lengths on the edges.
std::vector<double> random_pattern(std::int32_t n, double density, std::uint64_t seed) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> m(size * size, 0.0);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> coin(0.0, 1.0), length(0.5, 10.0);
    // Only couples a < b are drawn and both cells are written, which keeps the matrix symmetric
    // and its diagonal zero. A length is drawn only for an accepted edge, and is at least 0.5, so
    // a non-zero cell means an edge.
    for (std::size_t a = 0; a < size; ++a)
        for (std::size_t b = a + 1; b < size; ++b)
            if (coin(rng) < density) m[a * size + b] = m[b * size + a] = length(rng);
    return m;
}

// Edges 0-(n-1), (n-1)-(n-2), ..., 2-1: the numbering runs against the path.
std::vector<double> reversed_path(std::int32_t n) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> m(size * size, 0.0);
    std::size_t prev = 0;
    // For n = 4 this links 0-3, 3-2 and 2-1. The index is unsigned, so the loop stops at 1 rather
    // than counting below zero; n must be at least 1, or size - 1 wraps around.
    for (std::size_t next = size - 1; next >= 1; --next) {
        m[prev * size + next] = m[next * size + prev] = 1.0;
        prev = next;
    }
    return m;
}

// The generator is a plain function pointer, so a lambda in the table below must not capture
// anything.
struct Pattern {
    const char *name;
    std::vector<double> (*make)(std::int32_t n);
};

const Pattern kPatterns[] = {
    {"sparse", [](std::int32_t n) { return random_pattern(n, 10.0 / n, 1); }},  // about 10 neighbours a node
    {"dense", [](std::int32_t n) { return random_pattern(n, 0.5, 2); }},
    {"path", reversed_path},
};
const std::int32_t kSizes[] = {1000, 2000, 4000};
// The order matters: main registers by index 0, 1 and 2 and uses the same entries as column
// headings and lookup names.
const char *const kRoutines[] = {"getConnex_sym", "getConnex_assym", "dijkstra"};

void baseline(benchmark::State &state, const std::vector<double> *m) {
    for (auto _ : state) {
        std::int64_t count = 0;
        for (double x : *m) count += x != 0.0;
        // Keeps the otherwise unused count, and with it the whole read, from being optimised away.
        benchmark::DoNotOptimize(count);
    }
}

void connex(benchmark::State &state, const std::vector<double> *m, std::int32_t n, std::int32_t symmetric) {
    std::vector<std::int32_t> labels(static_cast<std::size_t>(n));
    for (auto _ : state) {
        getConnex(m->data(), &n, &symmetric, labels.data());
        benchmark::DoNotOptimize(labels.data());
        benchmark::ClobberMemory();
    }
}

void shortest(benchmark::State &state, const std::vector<double> *m, std::int32_t n) {
    // Allocated once outside the loop, so the timing covers the dijkstra calls and not the
    // allocation.
    std::vector<double> paths(3 * static_cast<std::size_t>(n));
    const std::int32_t source = 1;
    for (auto _ : state) {
        dijkstra(m->data(), &n, &source, paths.data());
        benchmark::DoNotOptimize(paths.data());
        benchmark::ClobberMemory();
    }
}

// Keeps each benchmark's real time per iteration (the median when it runs
// with repetitions) so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            // The function name is the text given at registration, without the suffix UseRealTime
            // adds to the full run name, so it matches what name() builds.
            const std::string &key = run.run_name.function_name;
            // Once a median is stored, a single run no longer replaces it. Without repetitions the
            // latest run is the one kept.
            if (run.run_type == Run::RT_Iteration && !median_.count(key)) seconds_[key] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds_[key] = run.GetAdjustedRealTime();
                median_[key] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0.0 for a benchmark with no recorded time; main takes that as absent, not as a
    // measurement.
    double time_of(const std::string &name) const {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> median_;
};

// Builds the key for both registration and lookup, for example dijkstra/path/2000, so the two
// cannot drift apart.
std::string name(const char *routine, const char *pattern, std::int32_t n) {
    return std::string(routine) + "/" + pattern + "/" + std::to_string(n);
}

}  // namespace

int main(int argc, char **argv) {
    // The benchmarks hold raw pointers to these matrices and run only later, so the matrices must
    // outlive RunSpecifiedBenchmarks. The unique_ptr keeps each one's address fixed while the
    // outer vector grows.
    std::vector<std::unique_ptr<std::vector<double>>> matrices;
    for (const Pattern &p : kPatterns) {
        for (std::int32_t n : kSizes) {
            // All nine matrices are built before the command line is read, whatever filter it
            // holds, and stay in memory together: 8 + 32 + 128 = 168 MB per pattern, 504 MB in
            // total.
            matrices.push_back(std::make_unique<std::vector<double>>(p.make(n)));
            const std::vector<double> *m = matrices.back().get();
            const auto unit = benchmark::kMillisecond;
            benchmark::RegisterBenchmark(name("baseline", p.name, n).c_str(), baseline, m)->Unit(unit)->UseRealTime();
            benchmark::RegisterBenchmark(name(kRoutines[0], p.name, n).c_str(), connex, m, n, 1)
                ->Unit(unit)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name(kRoutines[1], p.name, n).c_str(), connex, m, n, 0)
                ->Unit(unit)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name(kRoutines[2], p.name, n).c_str(), shortest, m, n)
                ->Unit(unit)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTime as a ratio to one read of the matrix (baseline), same run:\n");
    std::printf("%-8s %6s %15s %15s %15s\n", "pattern", "n", kRoutines[0], kRoutines[1], kRoutines[2]);
    for (const Pattern &p : kPatterns) {
        for (std::int32_t n : kSizes) {
            const double base = reporter.time_of(name("baseline", p.name, n));
            // A baseline that did not run gives 0.0; skipping the row avoids dividing by it.
            if (base <= 0.0) continue;
            std::printf("%-8s %6d", p.name, n);
            for (const char *r : kRoutines) {
                const double t = reporter.time_of(name(r, p.name, n));
                // A routine at 30 ms over a baseline of 12 ms prints 2.50x. Width 14 plus the x
                // fills the same 15 columns as the dash and the headings.
                if (t > 0.0)
                    std::printf(" %14.2fx", t / base);
                else
                    std::printf(" %15s", "-");
            }
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
