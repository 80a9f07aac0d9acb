// Times hungarian_init + hungarian_solve on a k x k int32 matrix read from a
// file (raw, row-major, native byte order), for a peer timed on the same
// matrix by another process. Prints: best init+solve seconds, best solve
// seconds, and the total of the original costs at the chosen cells.
//   assign_solve_file MATRIX K MODE REPEATS
#include "quorvex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s MATRIX K MODE REPEATS\n", argv[0]);
        return 2;
    }
    const int k = std::atoi(argv[2]), mode = std::atoi(argv[3]), repeats = std::atoi(argv[4]);
    std::vector<std::int32_t> costs(static_cast<std::size_t>(k) * k);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(costs.data()),
                 static_cast<std::streamsize>(costs.size() * sizeof(std::int32_t)))) {
        std::fprintf(stderr, "cannot read %d x %d int32 from %s\n", k, k, argv[1]);
        return 2;
    }
    using clock = std::chrono::steady_clock;
    double bestAll = 1e300, bestSolve = 1e300;
    long long total = 0;
    for (int r = 0; r < repeats; ++r) {
        HungarianProblem p{};
        const auto t0 = clock::now();
        hungarian_init(&p, costs.data(), k, k, mode);
        const auto t1 = clock::now();
        hungarian_solve(&p);
        const auto t2 = clock::now();
        bestAll = std::min(bestAll, std::chrono::duration<double>(t2 - t0).count());
        bestSolve = std::min(bestSolve, std::chrono::duration<double>(t2 - t1).count());
        total = 0;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                if (p.assignment[i][j]) total += costs[static_cast<std::size_t>(i) * k + j];
        hungarian_free(&p);
    }
    std::printf("%.9f %.9f %lld\n", bestAll, bestSolve, total);
    return 0;
}
