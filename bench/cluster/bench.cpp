// rand_hclust against SciPy's average linkage on the same matrices.
//
//   bench_hclust                     Google Benchmark runs, every kind; each
//                                    case also times SciPy's average linkage
//                                    on its matrix (via /usr/bin/python3) and
//                                    reports the ratio of the best runs. The
//                                    seeds are fixed, so that two builds time
//                                    the same runs: bench/against_commit.sh
//                                    COMMIT bench_hclust times this core
//                                    against the core of any commit.
//   bench_hclust --table REPEATS N...
//                                    one table over every kind, with and
//                                    without 10 % missing: over REPEATS
//                                    rounds, the best call of the core and of
//                                    SciPy's average linkage on the same
//                                    matrix (best of three per round).
//   bench_hclust --once KIND N PCT [SEED]
//                                    one call, printing its time and the
//                                    process's resident memory before and at
//                                    peak (run it under /usr/bin/time -v); with
//                                    SEED, the core's draws use that seed.
//
// KIND "points": Euclidean distances between uniform random points of the
// 8-dimensional unit cube; "uniform": independent uniform (0, 1] distances;
// "equal": every distance 0.1 (scores tie, sums are not exact); "integers":
// independent integers 1..9 (sums exact).
// PCT percent of the off-diagonal couples (both cells) hold the marker.
#include "quorvex.h"

#include "cluster/hclust/hclust.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kMissing = 1e9;  // a large value, so SciPy can read the same matrix

std::vector<double> make_matrix(const std::string &kind, std::int32_t n, int missing_pct) {
    const std::size_t N = static_cast<std::size_t>(n);
    std::vector<double> d(N * N, 0.0);
    std::mt19937_64 rng(12345 + static_cast<std::uint64_t>(n) * 100 + static_cast<std::uint64_t>(missing_pct));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (kind == "equal" || kind == "integers") {
        std::uniform_int_distribution<int> digit(1, 9);
        for (std::size_t a = 0; a < N; ++a)
            for (std::size_t b = a + 1; b < N; ++b) d[a * N + b] = d[b * N + a] = kind == "equal" ? 0.1 : digit(rng);
    } else if (kind == "points") {
        const std::size_t dim = 8;
        std::vector<double> p(N * dim);
        for (double &v : p) v = unit(rng);
        for (std::size_t a = 0; a < N; ++a)
            for (std::size_t b = a + 1; b < N; ++b) {
                double s = 0;
                for (std::size_t k = 0; k < dim; ++k)
                    s += (p[a * dim + k] - p[b * dim + k]) * (p[a * dim + k] - p[b * dim + k]);
                d[a * N + b] = d[b * N + a] = std::sqrt(s);
            }
    } else {
        for (std::size_t a = 0; a < N; ++a)
            for (std::size_t b = a + 1; b < N; ++b) d[a * N + b] = d[b * N + a] = 1.0 - unit(rng);
    }
    std::uniform_int_distribution<int> pct(0, 99);
    for (std::size_t a = 0; a < N; ++a)
        for (std::size_t b = a + 1; b < N; ++b)
            if (pct(rng) < missing_pct) d[a * N + b] = d[b * N + a] = kMissing;
    return d;
}

// Through the C edge (seeded from the clock), or through the core with a
// fixed seed, so that two builds can be compared on the same merges.
double run_once(const std::vector<double> &d, std::int32_t n, long seed = -1) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(n), 0);
    const auto start = std::chrono::steady_clock::now();
    if (seed < 0)
        rand_hclust(d.data(), &n, &kMissing, counts.data());
    else
        quorvex::cluster::rand_hclust(d.data(), n, kMissing, counts.data(), static_cast<std::uint32_t>(seed));
    benchmark::DoNotOptimize(counts.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// SciPy's average linkage on the matrix, best of a few runs, in seconds.
double scipy_seconds(const std::vector<double> &d, std::int32_t n) {
    std::string name = (std::filesystem::temp_directory_path() / "quorvex_hclust_XXXXXX").string();
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    const int fd = mkstemp(path.data());
    if (fd < 0) return NAN;
    close(fd);
    {
        std::ofstream out(path.data(), std::ios::binary);
        out.write(reinterpret_cast<const char *>(d.data()), static_cast<std::streamsize>(d.size() * sizeof(double)));
    }
    const std::string cmd = std::string("/usr/bin/python3 ") + QUORVEX_BENCH_DIR + "/scipy_peer.py " + path.data() +
                            " " + std::to_string(n);
    double seconds = NAN;
    if (FILE *pipe = popen(cmd.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = NAN;
        pclose(pipe);
    }
    std::remove(path.data());
    return seconds;
}

void BM_rand_hclust(benchmark::State &state, std::string kind) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const int missing_pct = static_cast<int>(state.range(1));
    const std::vector<double> d = make_matrix(kind, n, missing_pct);
    const double peer = scipy_seconds(d, n);
    double fastest = INFINITY;
    long seed = 1;
    for (auto _ : state) {
        const double s = run_once(d, n, seed++);
        state.SetIterationTime(s);
        fastest = std::min(fastest, s);
    }
    // Best run against best run: the machine may be shared.
    state.counters["best_ms"] = fastest * 1e3;
    state.counters["scipy_ms"] = peer * 1e3;
    state.counters["x_scipy"] = fastest / peer;
}

long status_kb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, len, field) == 0) return std::atol(line.c_str() + len + 1);
    return -1;
}

int once(const std::string &kind, std::int32_t n, int missing_pct, long seed) {
    const std::vector<double> d = make_matrix(kind, n, missing_pct);
    const long before = status_kb("VmRSS");
    const double seconds = run_once(d, n, seed);
    const long peak = status_kb("VmHWM");
    const double n2 = 8.0 * static_cast<double>(n) * static_cast<double>(n);
    std::printf(
        "kind %s n %d missing %d%%: %.3f s; rss before call %ld kB, peak %ld kB; "
        "call's peak %.3f x 8n^2, process peak %.3f x 8n^2\n",
        kind.c_str(), n, missing_pct, seconds, before, peak, (peak - before) * 1024.0 / n2, peak * 1024.0 / n2);
    return 0;
}

double best_of(int repeats, const std::function<void()> &call) {
    double best = INFINITY;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        call();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int table(int repeats, const std::vector<std::int32_t> &sizes) {
    std::printf("| kind | n | missing | core ms | SciPy average ms | core / SciPy |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const std::int32_t n : sizes)
        for (const char *kind : {"uniform", "points", "equal", "integers"})
            for (const int pct : {0, 10}) {
                const bool tied = std::strcmp(kind, "equal") == 0 || std::strcmp(kind, "integers") == 0;
                if (tied && pct != 0) continue;
                const std::vector<double> d = make_matrix(kind, n, pct);
                std::vector<std::int32_t> counts(static_cast<std::size_t>(n), 0);
                std::uint32_t seed = 1;
                // Round by round, so that a shared machine's changing load
                // falls on every contender alike.
                double core = INFINITY, peer = INFINITY;
                for (int round = 0; round < repeats; ++round) {
                    core = std::min(core, best_of(1, [&] {
                                        quorvex::cluster::rand_hclust(d.data(), n, kMissing, counts.data(), seed++);
                                    }));
                    peer = std::min(peer, scipy_seconds(d, n));
                }
                std::printf("| %s | %d | %d %% | %.1f | %.1f | %.2f |\n", kind, n, pct, core * 1e3, peer * 1e3,
                            core / peer);
                std::fflush(stdout);
            }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--table") == 0) {
        std::vector<std::int32_t> sizes;
        for (int i = 3; i < argc; ++i) sizes.push_back(static_cast<std::int32_t>(std::atoi(argv[i])));
        return table(std::atoi(argv[2]), sizes);
    }
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--once") == 0)
        return once(argv[2], static_cast<std::int32_t>(std::atoi(argv[3])), std::atoi(argv[4]),
                    argc == 6 ? std::atol(argv[5]) : -1);
    for (const char *kind : {"points", "uniform", "equal", "integers"}) {
        const bool tied = std::strcmp(kind, "equal") == 0 || std::strcmp(kind, "integers") == 0;
        benchmark::RegisterBenchmark((std::string("rand_hclust/") + kind).c_str(), BM_rand_hclust, std::string(kind))
            ->ArgsProduct({{256, 1000, 2000}, tied ? std::vector<std::int64_t>{0} : std::vector<std::int64_t>{0, 10}})
            ->ArgNames({"n", "missing_pct"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
