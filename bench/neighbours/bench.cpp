// estimK_RML against two peers measured in the same run: the plain loop that
// computes all n^2 distances of the same cloud, one row at a time, and the
// same selection with every row's candidates from the full scan (the method
// the call takes without its k-d tree). Each estimK_RML case prints its time
// over each peer's at the end. SciPy's k-d tree is the peer of
// vs_kdtree.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cluster/neighbours/candidate_search.h"
#include "cluster/neighbours/neighbours.h"
#include "quorvex.h"

namespace {

constexpr std::int32_t kMaxK = 20;
constexpr std::int32_t kMinK = 5;

enum class Cloud { uniform, sorted_line, sorted_grid };

const char *cloud_name(Cloud c) {
    switch (c) {
    case Cloud::uniform:
        return "uniform";
    case Cloud::sorted_line:
        return "sorted_line";
    case Cloud::sorted_grid:
        return "sorted_grid";
    }
    return "?";
}

// Uniform points in the unit cube; sorted uniform values on a line; the
// sorted integers 0 .. n-1 on a line (every distance tied once).
std::vector<double> make_cloud(Cloud c, std::int32_t n, std::int32_t dim) {
    std::mt19937_64 rng(12345u + static_cast<unsigned>(n) * 31u + static_cast<unsigned>(dim));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n) * dim);
    if (c == Cloud::sorted_grid) {
        for (std::int32_t i = 0; i < n; ++i) x[i] = i;
        return x;
    }
    for (double &v : x) v = u(rng);
    if (c == Cloud::sorted_line) std::sort(x.begin(), x.end());
    return x;
}

void bench_estimk(benchmark::State &state, Cloud cloud, std::int32_t n, std::int32_t dim) {
    const std::vector<double> points = make_cloud(cloud, n, dim);
    std::vector<std::int32_t> neighbours(static_cast<std::size_t>(n) * kMaxK);
    const double weights = -1.0, angle = 0.0;
    for (auto _ : state) {
        estimK_RML(points.data(), &weights, &n, &dim, &kMinK, &kMaxK, &angle, neighbours.data());
        benchmark::DoNotOptimize(neighbours.data());
        benchmark::ClobberMemory();
    }
}

void bench_scan_only(benchmark::State &state, Cloud cloud, std::int32_t n, std::int32_t dim) {
    const std::vector<double> points = make_cloud(cloud, n, dim);
    std::vector<std::int32_t> neighbours(static_cast<std::size_t>(n) * kMaxK);
    const double weights = -1.0;
    for (auto _ : state) {
        quorvex::cluster::estimate_neighbours(points.data(), &weights, n, dim, kMinK, kMaxK, 0.0, neighbours.data(),
                                              quorvex::cluster::CandidateMethod::scan);
        benchmark::DoNotOptimize(neighbours.data());
        benchmark::ClobberMemory();
    }
}

// The peer: every distance of every row, computed by the obvious loop into
// a row buffer. It holds the same input and output vectors, so that its peak
// resident size is the baseline for estimK_RML's.
void bench_plain_distances(benchmark::State &state, Cloud cloud, std::int32_t n, std::int32_t dim) {
    const std::vector<double> points = make_cloud(cloud, n, dim);
    std::vector<std::int32_t> neighbours(static_cast<std::size_t>(n) * kMaxK, 1);
    std::vector<double> row(n);
    for (auto _ : state) {
        double checksum = 0.0;
        for (std::int64_t i = 0; i < n; ++i) {
            for (std::int64_t j = 0; j < n; ++j) {
                double sum = 0.0;
                for (std::int64_t k = 0; k < dim; ++k) {
                    const double t = points[i * dim + k] - points[j * dim + k];
                    sum += t * t;
                }
                row[j] = std::sqrt(sum);
            }
            benchmark::DoNotOptimize(row.data());
            checksum += row[static_cast<std::size_t>(i * 7 % n)];
        }
        benchmark::DoNotOptimize(checksum);
        benchmark::DoNotOptimize(neighbours.data());
    }
}

std::string case_name(const char *what, std::int32_t n, std::int32_t dim) {
    return std::string(what) + "/n=" + std::to_string(n) + "/dim=" + std::to_string(dim);
}

// Prints, after the usual table, each estimK_RML time over its peer's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> peers) : peers_(std::move(peers)) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration) seconds_[r.benchmark_name()] = r.real_accumulated_time / r.iterations;
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %-44s %12s %12s %8s\n", "case", "peer", "time [ms]", "peer [ms]", "ratio");
        for (const auto &[name, peer] : peers_) {
            const auto a = seconds_.find(name), b = seconds_.find(peer);
            if (a == seconds_.end() || b == seconds_.end()) continue;
            std::printf("%-44s %-44s %12.1f %12.1f %8.2f\n", name.c_str(), peer.c_str(), a->second * 1e3,
                        b->second * 1e3, a->second / b->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> peers_;
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::pair<std::string, std::string>> peers;
    const auto add = [&](Cloud cloud, std::int32_t n, std::int32_t dim) {
        const std::string peer = case_name((std::string("plain_distances/") + cloud_name(cloud)).c_str(), n, dim);
        const std::string mine = case_name((std::string("estimK_RML/") + cloud_name(cloud)).c_str(), n, dim);
        benchmark::RegisterBenchmark(peer.c_str(), bench_plain_distances, cloud, n, dim)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(mine.c_str(), bench_estimk, cloud, n, dim)->Unit(benchmark::kMillisecond);
        const std::string scan = case_name((std::string("scan_only/") + cloud_name(cloud)).c_str(), n, dim);
        benchmark::RegisterBenchmark(scan.c_str(), bench_scan_only, cloud, n, dim)->Unit(benchmark::kMillisecond);
        peers.emplace_back(mine, peer);
        peers.emplace_back(mine, scan);
    };
    for (const std::int32_t n : {2000, 5000, 20000}) {
        for (const std::int32_t dim : {3, 10, 20}) add(Cloud::uniform, n, dim);
        add(Cloud::sorted_line, n, 1);
        add(Cloud::sorted_grid, n, 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(peers));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
