// Every host entry point called from several threads at once, each thread on
// vectors of its own, many times; every result must equal the one the same
// call gave when made alone. Built under ThreadSanitizer, this also shows
// that the calls share no state.
//
// rand_hclust_seeded's result depends on its seed alone, so its calls are
// always compared. rand_hclust seeds a generator local to the call from the
// calendar second, so its calls are compared only when they started and
// ended in the second of the lone reference call; the test waits for a fresh
// second to begin and retries in a later one if too few calls fell inside it.
#include "graph/sparse_rows.h"
#include "hardening/values.h"
#include "support/seeded.h"

#include "cluster/hclust_entry_points.h"
#include "quorvex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <functional>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

namespace {

using quorvex::test::Rng;
using quorvex::test::uniform_int;
using Bytes = std::vector<unsigned char>;

#if defined(__SANITIZE_THREAD__)
// Builds a list of jobs for each thread, runs all of them once alone to record the bytes they
// give, then has the threads repeat their own lists and compare. Each job is a closure that owns
// copies of its inputs and returns its outputs as one byte string, so a single loop handles all
// routines alike. The job lists and tallies sit in shared vectors, but each thread touches just
// its own element, and the main thread reads the tallies after joining. Jobs that depend on the
// calendar second count when reference and repeat fall in the same second; otherwise the whole
// attempt is made again.
constexpr int kRounds = 15;
#elif defined(__has_feature)
#  if __has_feature(thread_sanitizer)
// Nested in its own #if because a preprocessor without __has_feature could not parse the call in
// the same condition as the defined() test. ThreadSanitizer slows each call considerably, hence 15
// rounds in place of 60.
constexpr int kRounds = 15;
#  else
constexpr int kRounds = 60;
#  endif
#else
constexpr int kRounds = 60;
#endif
// Sizes the job lists, the tallies and the latch alike; the latch opens when exactly this many
// threads have arrived.
constexpr int kThreads = 4;

// Results are compared as raw bytes, so a NaN equals itself when its bits agree and +0.0 differs
// from -0.0. Comparing doubles with == would get both of these wrong for a test of repeatability.
template <class T>
Bytes bytes_of(const std::vector<T> &v) {
    Bytes b(v.size() * sizeof(T));
    // An empty vector may give a null data(), which memcpy must not receive even for zero bytes.
    if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
    return b;
}

struct Job {
    const char *name;
    // When true, the result is compared just for calls lying wholly in the second of the reference
    // run.
    bool calendar_seeded;        // its result depends on the second of the call
    std::function<Bytes()> run;  // owns its inputs; fresh outputs every call
    // Filled by the lone run before the threads start and replaced at each attempt; the threads
    // only read it.
    Bytes expected;
};

// The jobs of one thread: a few calls of every host entry point on inputs
// drawn from `seed`, all vectors owned by the job.
std::vector<Job> jobs_for(std::uint64_t seed) {
    // One generator feeds all the draws below in order, so the seed fixes every input. Adding or
    // moving a draw changes the inputs of all the jobs after it.
    Rng rng(seed);
    std::vector<Job> jobs;
    // The generator moves on between passes, so the second pass makes the same calls on other
    // sizes and values.
    for (int copy = 0; copy < 2; ++copy) {
        for (const std::int32_t symmetric : {0, 1}) {
            const std::int32_t n = uniform_int(rng, 8, 24);
            auto adjacency = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
            // Three cells in four are cleared.
            for (auto &v : adjacency)
                if (uniform_int(rng, 0, 3) != 0) v = 0.0;  // sparse, so that there are several components
            jobs.push_back({"getConnex",
                            false,
                            [adjacency, n, symmetric] {
                                // Allocated anew and zeroed on each run, so nothing from an
                                // earlier round can make a later result look right. The same holds
                                // for the output vectors of the other jobs.
                                std::vector<std::int32_t> labels(static_cast<std::size_t>(n));
                                getConnex(adjacency.data(), &n, &symmetric, labels.data());
                                return bytes_of(labels);
                            },
                            {}});
        }
        {
            const std::int32_t n = uniform_int(rng, 8, 24), source = uniform_int(rng, 1, n);
            const auto weights = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
            jobs.push_back({"dijkstra",
                            false,
                            [weights, n, source] {
                                // Three values per node, hence 3n doubles.
                                std::vector<double> paths(3 * static_cast<std::size_t>(n));
                                dijkstra(weights.data(), &n, &source, paths.data());
                                return bytes_of(paths);
                            },
                            {}});
        }
        {
            // The compressed-row routines, on a graph of special values with
            // a status of its own for each call.
            const std::int32_t n = uniform_int(rng, 8, 24), source = uniform_int(rng, 1, n);
            auto m = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
            for (auto &v : m)
                if (uniform_int(rng, 0, 3) != 0) v = 0.0;
            // No generator is passed, so +0.0 cells are left out, while any NaN, -0.0 or negative
            // cells are stored.
            const quorvex::test::Csr g = quorvex::test::to_csr(m, n);
            jobs.push_back({"sparse graphs",
                            false,
                            [g, source] {
                                const std::size_t size = static_cast<std::size_t>(g.n);
                                // Five blocks of n integers: the two forms of getConnexSparse, the
                                // weak components, the strong components and the origins of the
                                // several-source search. Each of the six calls has its own status,
                                // so a wrong code cannot be overwritten by a later call.
                                std::vector<std::int32_t> labels(5 * size), status(6);
                                std::vector<double> paths(3 * size);
                                for (std::int32_t symmetric : {0, 1})
                                    getConnexSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &symmetric,
                                                    labels.data() + symmetric * g.n, &status[symmetric]);
                                weakComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n,
                                                     labels.data() + 2 * size, &status[2]);
                                dijkstraSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n, &source, paths.data(),
                                               &status[3]);
                                strongComponentsSparse(g.rowStart.data(), g.cols(), g.vals(), &g.n,
                                                       labels.data() + 3 * size, &status[4]);
                                // When source is 1 the list holds the same node twice, which the
                                // routine accepts as one source.
                                const std::int32_t sources[] = {source, 1}, count = 2;
                                const double limit = 4.0;
                                std::vector<double> nearest(3 * size);
                                dijkstraSparseSources(g.rowStart.data(), g.cols(), g.vals(), &g.n, sources, &count,
                                                      &limit, nearest.data(), labels.data() + 4 * size, &status[5]);
                                paths.insert(paths.end(), nearest.begin(), nearest.end());
                                // Labels, distances and status codes are joined into one string.
                                // Their lengths depend on n alone, so equal strings mean that each
                                // output agrees at its own place.
                                Bytes out = bytes_of(labels), more = bytes_of(paths), codes = bytes_of(status);
                                out.insert(out.end(), more.begin(), more.end());
                                out.insert(out.end(), codes.begin(), codes.end());
                                return out;
                            },
                            {}});
        }
        {
            const std::int32_t k = uniform_int(rng, 2, 9), len = uniform_int(rng, 10, 60);
            const std::int32_t maximise = uniform_int(rng, 0, 1);
            const auto a = quorvex::test::labels_in(rng, static_cast<std::size_t>(len), k);
            const auto b = quorvex::test::labels_in(rng, static_cast<std::size_t>(len), k);
            jobs.push_back({"getOptAssign",
                            false,
                            [a, b, k, len, maximise] {
                                // One entry per label, so k and not the length of the two label
                                // vectors sets the size.
                                std::vector<std::int32_t> match(static_cast<std::size_t>(k));
                                getOptAssign(a.data(), b.data(), &k, &len, &maximise, match.data());
                                return bytes_of(match);
                            },
                            {}});
        }
        {
            // The status forms of the dense routines, each with a status of
            // its own.
            const std::int32_t n = uniform_int(rng, 8, 24), source = uniform_int(rng, 1, n);
            const std::int32_t k = uniform_int(rng, 2, 9), len = uniform_int(rng, 10, 60), maximise = 1;
            const auto m = quorvex::test::special_matrix(rng, static_cast<std::size_t>(n));
            const auto a = quorvex::test::labels_in(rng, static_cast<std::size_t>(len), k);
            const auto b = quorvex::test::labels_in(rng, static_cast<std::size_t>(len), k);
            jobs.push_back(
                {"status forms",
                 false,
                 [m, n, source, a, b, k, len, maximise] {
                     const std::size_t size = static_cast<std::size_t>(n);
                     // Two blocks of n for the two forms of getConnexStatus, then k entries for
                     // the assignment. With n = 10 and k = 4 the assignment starts at 20 and the
                     // vector holds 24.
                     std::vector<std::int32_t> labels(2 * size + static_cast<std::size_t>(k)), status(4);
                     std::vector<double> paths(3 * size);
                     for (std::int32_t symmetric : {0, 1})
                         getConnexStatus(m.data(), &n, &symmetric, labels.data() + symmetric * n, &status[symmetric]);
                     dijkstraStatus(m.data(), &n, &source, paths.data(), &status[2]);
                     getOptAssignStatus(a.data(), b.data(), &k, &len, &maximise, labels.data() + 2 * size, &status[3]);
                     Bytes out = bytes_of(labels), more = bytes_of(paths), codes = bytes_of(status);
                     out.insert(out.end(), more.begin(), more.end());
                     out.insert(out.end(), codes.begin(), codes.end());
                     return out;
                 },
                 {}});
        }
        {
            const std::int32_t n = uniform_int(rng, 6, 20), dim = uniform_int(rng, 1, 3);
            // kMax is drawn first, from 1 to n - 1, and bounds kMin, so 0 <= kMin <= kMax < n
            // holds for each draw.
            const std::int32_t kMax = uniform_int(rng, 1, n - 1), kMin = uniform_int(rng, 0, kMax);
            const double angleLimit = quorvex::test::uniform_real(rng, -0.5, 1.0);
            const auto points =
                quorvex::test::points_in(rng, static_cast<std::size_t>(n), static_cast<std::size_t>(dim));
            // Either a full distance table or a vector holding the one value -1.0. In the second
            // form there is a single element behind the pointer, so the routine may read no
            // further than that.
            const auto weights = uniform_int(rng, 0, 1)
                                     ? quorvex::test::distance_matrix(rng, static_cast<std::size_t>(n))
                                     : std::vector<double>{-1.0};
            jobs.push_back(
                {"estimK_RML",
                 false,
                 [=] {
                     // kMax entries for each of the n points. The closure copies points, weights
                     // and sizes, so it stays valid after this block ends.
                     std::vector<std::int32_t> neighbours(static_cast<std::size_t>(n) * static_cast<std::size_t>(kMax));
                     estimK_RML(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angleLimit, neighbours.data());
                     return bytes_of(neighbours);
                 },
                 {}});
            // The count is bounded by n - first, so the range stays inside the points. Empty
            // ranges occur too: first = n forces a count of 0.
            const std::int32_t first = uniform_int(rng, 0, n), count = uniform_int(rng, 0, n - first);
            jobs.push_back({"estimK_RML_rows",
                            false,
                            [=] {
                                // The extra element at the end receives the last output of the
                                // call. It also keeps rows.back() valid when count is 0 and there
                                // are no row entries at all.
                                std::vector<std::int32_t> rows(
                                    static_cast<std::size_t>(count) * static_cast<std::size_t>(kMax) + 1);
                                estimK_RML_rows(points.data(), weights.data(), &n, &dim, &kMin, &kMax, &angleLimit,
                                                &first, &count, rows.data(), &rows.back());
                                return bytes_of(rows);
                            },
                            {}});
        }
        {
            // Real-valued assignment, wide, square or tall, some cells forbidden.
            const std::int32_t rows = uniform_int(rng, 1, 40), cols = uniform_int(rng, 1, 40);
            const std::int32_t maximize = uniform_int(rng, 0, 1);
            std::vector<double> costs(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
            // About one cell in ten is forbidden, by +infinity when minimising and -infinity when
            // maximising, so that it is the worst choice in either direction. The others are
            // sevenths between about -71.4 and 71.4, most of them not exact in binary, so a change
            // in the order of the arithmetic could show in the result.
            for (double &c : costs)
                c = uniform_int(rng, 0, 9) == 0 ? (maximize != 0 ? -1.0 : 1.0) * std::numeric_limits<double>::infinity()
                                                : uniform_int(rng, -500, 500) / 7.0;
            jobs.push_back({"solveAssignment",
                            false,
                            [=] {
                                // One entry per row and one more for the call's last output, so
                                // that both are compared.
                                std::vector<std::int32_t> out(static_cast<std::size_t>(rows) + 1);
                                solveAssignment(costs.data(), &rows, &cols, &maximize, out.data(), &out.back());
                                return bytes_of(out);
                            },
                            {}});
        }
        {
            const std::int32_t n = uniform_int(rng, 6, 16);
            const double missing = -1.0;
            auto distances = quorvex::test::distance_matrix(rng, static_cast<std::size_t>(n));
            // About one pair in five is marked missing. Both halves are set together to keep the
            // matrix symmetric, and the diagonal is left alone.
            for (std::size_t a = 0; a < static_cast<std::size_t>(n); ++a)
                for (std::size_t b = a + 1; b < static_cast<std::size_t>(n); ++b)
                    if (uniform_int(rng, 0, 4) == 0) distances[a * n + b] = distances[b * n + a] = missing;
            // Every clustering entry point, from one table: rand_hclust's
            // result depends on the second of the call, the others' on the
            // seed alone.
            const auto run_seed = static_cast<std::int32_t>(rng());
            // All the entry points get the same distances and the same run seed. The function is
            // copied into the closure as call, so the job does not refer to the loop variable
            // after the loop ends.
            for (const quorvex::cluster::entry_points::EntryPoint &entry : quorvex::cluster::entry_points::kEntryPoints)
                jobs.push_back({entry.name,
                                !entry.seeded,
                                [distances, n, missing, run_seed, call = entry.call] {
                                    // Zeroed for each call, so counts from an earlier round cannot
                                    // carry over into this one.
                                    std::vector<std::int32_t> counts(static_cast<std::size_t>(n), 0);
                                    call(distances, n, missing, counts.data(), run_seed);
                                    return bytes_of(counts);
                                },
                                {}});
        }
    }
    return jobs;
}

// One per thread, written by that thread alone and read after the join, so plain integers and
// vectors are enough without locks.
struct Tally {
    int compared = 0;
    // Comparisons of calendar-seeded jobs, which are included in compared as well. A zero here
    // after an attempt means that this thread tested none of them.
    int calendar_compared = 0;
    std::vector<std::string> mismatches;
};

// Waits for the second to change, which takes up to about a second, and so returns near the start
// of a new one. That leaves most of it for the reference calls and the threads' first rounds.
std::time_t fresh_second() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::time(nullptr);
}

TEST(Concurrency, ThreadsOnDisjointVectorsGetTheLoneResults) {
    std::vector<std::vector<Job>> work;
    // Seeds 2000 to 2003 give each thread inputs of its own, all built before any thread exists.
    for (int t = 0; t < kThreads; ++t) work.push_back(jobs_for(2000 + static_cast<std::uint64_t>(t)));

    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t second = fresh_second();
        // The references are made again in each attempt, because the calendar-seeded ones hold
        // just for the second in which they were computed.
        for (auto &jobs : work)
            for (Job &j : jobs) j.expected = j.run();
        // Read after the last reference call. If the second has already passed, some reference may
        // belong to the next one, and no calendar-seeded result is compared in this attempt.
        const bool reference_in_second = std::time(nullptr) == second;

        std::vector<Tally> tallies(kThreads);
        // Holds each thread until the last has started, so that the calls really overlap instead
        // of the first thread finishing while others are being created.
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and outlives the threads, which are joined in the same block.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                Tally &tally = tallies[static_cast<std::size_t>(t)];
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round)
                    for (Job &j : work[static_cast<std::size_t>(t)]) {
                        // Read before the call and again after it. Both readings must equal the
                        // reference second, since a call that began in it may have taken its seed
                        // from the next.
                        const std::time_t before = std::time(nullptr);
                        const Bytes got = j.run();
                        if (j.calendar_seeded) {
                            if (!reference_in_second || before != second || std::time(nullptr) != second) continue;
                            ++tally.calendar_compared;
                        }
                        ++tally.compared;
                        // The mismatch is recorded here and reported by the main thread later. At
                        // most five are kept per thread, so a routine that fails in each round
                        // does not flood the output.
                        if (got != j.expected && tally.mismatches.size() < 5)
                            tally.mismatches.push_back(std::string(j.name) + " in thread " + std::to_string(t) +
                                                       ", round " + std::to_string(round));
                    }
            });
        // Must come before the tallies are read: joining makes the threads' writes visible here.
        for (auto &th : threads) th.join();

        bool calendar_ok = true;
        for (int t = 0; t < kThreads; ++t) {
            const Tally &tally = tallies[static_cast<std::size_t>(t)];
            EXPECT_TRUE(tally.mismatches.empty())
                << "first differing calls: " << testing::PrintToString(tally.mismatches);
            EXPECT_GT(tally.compared, 0);
            // Each thread has to have compared at least one calendar-seeded call; one thread
            // without any is enough to call for another attempt.
            if (tally.calendar_compared == 0) calendar_ok = false;
        }
        // A mismatch ends the test at once, so a later attempt cannot hide it. A retry happens
        // just when all comparisons agreed but some thread had no calendar-seeded one.
        if (HasFailure() || calendar_ok) return;
    }
    ADD_FAILURE() << "no rand_hclust call fell inside the second of its reference in three attempts";
}

}  // namespace
