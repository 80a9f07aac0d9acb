// The assignment solver on random costs, and getOptAssign's contingency
// table against one plain pass that only counts pairs into a k x k array.
// Ratios against that peer are printed after the runs. The solver's peer,
// SciPy, is timed by solver_vs_scipy.py.
#include "quorvex.h"

#include "assign/label_matching.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed gives the same matrix for the same k and top. Both ends of the range are
// included: top = 9 draws from ten values, so ties are far more common than with top = 999.
std::vector<std::int32_t> random_costs(int k, int top, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::int32_t> d(0, top);
    std::vector<std::int32_t> c(static_cast<std::size_t>(k) * k);
    for (auto &x : c) x = d(rng);
    return c;
}

// args: k, largest cost, mode
void BM_HungarianSolve(benchmark::State &state) {
    const int k = static_cast<int>(state.range(0));
    const auto costs = random_costs(k, static_cast<int>(state.range(1)), 7);
    for (auto _ : state) {
        // Each iteration solves a freshly initialised problem. Setting it up and freeing it fall
        // in paused stretches, so the reported time is that of hungarian_solve alone.
        state.PauseTiming();
        HungarianProblem p{};
        hungarian_init(&p, costs.data(), k, k, static_cast<std::int32_t>(state.range(2)));
        state.ResumeTiming();
        hungarian_solve(&p);
        state.PauseTiming();
        hungarian_free(&p);
        // The timer must be running again here, because the next iteration opens with PauseTiming,
        // which the library accepts only on a running timer.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HungarianSolve)
    ->ArgNames({"k", "top", "mode"})
    ->ArgsProduct({{100, 300, 1000, 2000}, {999, 9}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr std::int32_t kLen = 1000000;

struct Labels {
    std::vector<std::int32_t> a, b;
};

// Draws a first and then b from one generator. With the fixed seed, the three label benchmarks get
// identical labels for the same k, which the ratios rely on.
Labels random_labels(int k) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> d(1, k);
    Labels l{std::vector<std::int32_t>(kLen), std::vector<std::int32_t>(kLen)};
    for (auto &x : l.a) x = d(rng);
    for (auto &x : l.b) x = d(rng);
    return l;
}

// The peer: every label in 1..k, counted with no test at all.
void BM_PlainCount(benchmark::State &state) {
    const int k = static_cast<int>(state.range(0));
    const Labels l = random_labels(k);
    std::vector<std::int32_t> table(static_cast<std::size_t>(k) * k);
    for (auto _ : state) {
        // Clearing is timed here and in BM_ContingencyTable, so it weighs on both sides of the
        // ratio.
        std::fill(table.begin(), table.end(), 0);
        // Labels start at 1: with k = 10 the pair (3, 7) lands in cell 2 * 10 + 6 = 26, and (k, k)
        // in the last cell, k * k - 1. A label outside 1..k would hit a wrong cell or leave the
        // table.
        for (std::int32_t p = 0; p < kLen; ++p)
            ++table[static_cast<std::size_t>(l.a[p] - 1) * k + static_cast<std::size_t>(l.b[p] - 1)];
        // Nothing reads the counts afterwards; these two calls make the compiler treat the stores
        // as used.
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}

void BM_ContingencyTable(benchmark::State &state) {
    const int k = static_cast<int>(state.range(0));
    const Labels l = random_labels(k);
    std::vector<std::int32_t> table(static_cast<std::size_t>(k) * k);
    for (auto _ : state) {
        std::fill(table.begin(), table.end(), 0);
        quorvex::assign::count_pairs(l.a.data(), l.b.data(), k, kLen, table.data());
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}

void BM_GetOptAssign(benchmark::State &state) {
    const std::int32_t k = static_cast<std::int32_t>(state.range(0)), len = kLen, maximise = 1;
    const Labels l = random_labels(k);
    std::vector<std::int32_t> match(static_cast<std::size_t>(k));
    for (auto _ : state) {
        getOptAssign(l.a.data(), l.b.data(), &k, &len, &maximise, match.data());
        benchmark::DoNotOptimize(match.data());
    }
}

// ArgName puts the argument into the run name, as in BM_PlainCount/k:10, and main looks times up
// under that text. A changed name or argument, or the suffix UseRealTime adds, would make the
// lookup miss.
BENCHMARK(BM_PlainCount)->ArgName("k")->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContingencyTable)->ArgName("k")->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetOptAssign)->ArgName("k")->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every benchmark (the median when it is
// repeated, else the best run) to print ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            // The run name leaves out the aggregate's suffix, so a median and the runs behind it
            // share one key.
            const std::string name = r.run_name.str();
            const double t = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                median[name] = t;
            } else if (r.run_type == Run::RT_Iteration) {
                auto it = best.find(name);
                if (it == best.end() || t < it->second) best[name] = t;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const double *find(const std::string &name) const {
        // Repeated runs of 5.1, 4.9 and 6.0 ms leave best = 4.9 and median = 5.1, and 5.1 is
        // returned. Null means that no time was recorded, for example because a filter left the
        // benchmark out.
        if (auto it = median.find(name); it != median.end()) return &it->second;
        if (auto it = best.find(name); it != best.end()) return &it->second;
        return nullptr;
    }

private:
    std::map<std::string, double> median, best;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nContingency table against one plain counting pass (len = %d):\n", kLen);
    for (const char *k : {"10", "100", "500"}) {
        const double *peer = reporter.find(std::string("BM_PlainCount/k:") + k);
        const double *table = reporter.find(std::string("BM_ContingencyTable/k:") + k);
        const double *full = reporter.find(std::string("BM_GetOptAssign/k:") + k);
        // Without the peer there is no divisor, so the line is dropped; the other two times are
        // optional.
        if (!peer) continue;
        std::printf("  k = %-4s", k);
        if (table) std::printf(" table / plain pass = %.2f", *table / *peer);
        if (full) std::printf("   whole getOptAssign / plain pass = %.2f", *full / *peer);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
