// The compressed-row graph routines when a scratch request fails: every
// request of a call is failed in turn, and each such call must report
// QUORVEX_STATUS_OUT_OF_MEMORY with its outputs as they were.
#include "quorvex.h"
#include "sparse_rows.h"
#include "support/failing_requests.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace quorvex::test;

// call(out, status) writes into out, `cells` values of type T.
template <class T, class Call>
void expect_each_failure_reported(std::size_t cells, long least, const Call &call) {
    Guarded<T> full(cells, T(-7));
    std::int32_t status = -1;
    // A limit of -1 lets all requests through, and the number returned sets how many failing runs
    // follow.
    const long requests = with_grants(-1, [&] { call(full, status); });
    // Stops here if the call made too few requests, as the loop below would then check little or
    // nothing.
    ASSERT_GE(requests, least);
    EXPECT_EQ(status, QUORVEX_STATUS_OK);
    // Shows that a successful call does change the output; otherwise finding it unchanged after a
    // failure would prove nothing.
    EXPECT_NE(full.values(), std::vector<T>(cells, T(-7)));
    // With g grants the first g requests succeed and the next one fails, so the runs cover every
    // point of failure from the first request to the last.
    for (long grants = 0; grants < requests; ++grants) {
        SCOPED_TRACE(grants);
        // A fresh buffer per run, so that a write made by one failing run cannot hide in the next.
        Guarded<T> out(cells, T(-7));
        status = -1;
        with_grants(grants, [&] { call(out, status); });
        EXPECT_EQ(status, QUORVEX_STATUS_OUT_OF_MEMORY);
        EXPECT_EQ(out.values(), std::vector<T>(cells, T(-7)));
        EXPECT_TRUE(out.guards_intact());
    }
}

const std::vector<double> kMatrix = {0, 2, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 4, 0};
const Csr kGraph = to_csr(kMatrix, 4);

TEST(SparseScratch, ComponentsReportAFailedRequest) {
    for (std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        expect_each_failure_reported<std::int32_t>(4, 1, [&](Guarded<std::int32_t> &out, std::int32_t &status) {
            getConnexSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, &symmetric,
                            out.data(), &status);
        });
    }
    expect_each_failure_reported<std::int32_t>(4, 2, [&](Guarded<std::int32_t> &out, std::int32_t &status) {
        weakComponentsSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, out.data(), &status);
    });
}

TEST(SparseScratch, ShortestPathsReportAFailedRequest) {
    // Following the cycle 0 -> 1 -> 3 -> 2 from node 0 gives distances 0, 2, 9, 5, predecessors 0,
    // 1, 4, 2 and counts 0, 1, 3, 2: the twelve cells.
    const std::int32_t source = 1;
    expect_each_failure_reported<double>(12, 2, [&](Guarded<double> &out, std::int32_t &status) {
        dijkstraSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, &source, out.data(),
                       &status);
    });
}

}  // namespace
