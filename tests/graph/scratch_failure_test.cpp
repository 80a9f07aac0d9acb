// The graph routines when a scratch request fails: every request of a call
// is failed in turn, and each such call must leave its outputs as they were;
// the compressed-row routines report QUORVEX_STATUS_OUT_OF_MEMORY as well.
#include "quorvex.h"
#include "sparse_rows.h"
#include "support/failing_requests.h"
#include "support/host_vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace quorvex::test;

const std::vector<double> kMatrix = {0, 2, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 4, 0};
const std::vector<double> kSymmetric = {0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 0};
const std::int32_t kN = 4;
const Csr kGraph = to_csr(kMatrix, 4);

TEST(DenseScratch, ComponentRoutinesWriteNoLabel) {
    expect_each_failure_writes_nothing<std::int32_t>(
        4, 1, [&](Guarded<std::int32_t> &out) { weakConnexSym(kSymmetric.data(), kN, out.data()); });
    expect_each_failure_writes_nothing<std::int32_t>(
        4, 1, [&](Guarded<std::int32_t> &out) { weakConnexAssym(kMatrix.data(), kN, out.data()); });
    for (const std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        const std::vector<double> &m = symmetric ? kSymmetric : kMatrix;
        expect_each_failure_writes_nothing<std::int32_t>(
            4, 1, [&](Guarded<std::int32_t> &out) { getConnex(m.data(), &kN, &symmetric, out.data()); });
    }
}

TEST(DenseScratch, DijkstraWritesNoPath) {
    const std::int32_t source = 1;
    expect_each_failure_writes_nothing<double>(
        12, 1, [&](Guarded<double> &out) { dijkstra(kMatrix.data(), &kN, &source, out.data()); });
}

TEST(DenseScratch, StatusFormsReportAFailedRequest) {
    for (const std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        const std::vector<double> &m = symmetric ? kSymmetric : kMatrix;
        expect_each_failure_writes_nothing<std::int32_t>(4, 1, [&](Guarded<std::int32_t> &out) {
            std::int32_t status = -1;
            getConnexStatus(m.data(), &kN, &symmetric, out.data(), &status);
            return status;
        });
    }
    const std::int32_t source = 1;
    expect_each_failure_writes_nothing<double>(12, 1, [&](Guarded<double> &out) {
        std::int32_t status = -1;
        dijkstraStatus(kMatrix.data(), &kN, &source, out.data(), &status);
        return status;
    });
}

// The routines that take no scratch work when every request would fail.
TEST(DenseScratch, RoutinesWithoutScratchStillWork) {
    const std::vector<double> ones(16, 1.0);
    const std::int32_t values[] = {5, 0};
    std::vector<std::int32_t> labels = {3, 1, 2, 4};
    std::int32_t zero_found = -1;
    with_grants(0, [&] {
        zero_found = checkZero(values, 2);
        expand(ones.data(), kN, labels.data(), 0);
    });
    EXPECT_EQ(zero_found, 1);
    EXPECT_EQ(labels, (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST(SparseScratch, ComponentsReportAFailedRequest) {
    for (std::int32_t symmetric : {0, 1}) {
        SCOPED_TRACE(symmetric);
        expect_each_failure_writes_nothing<std::int32_t>(4, 1, [&](Guarded<std::int32_t> &out) {
            std::int32_t status = -1;
            getConnexSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, &symmetric, out.data(),
                            &status);
            return status;
        });
    }
    expect_each_failure_writes_nothing<std::int32_t>(4, 2, [&](Guarded<std::int32_t> &out) {
        std::int32_t status = -1;
        weakComponentsSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, out.data(), &status);
        return status;
    });
}

TEST(SparseScratch, ShortestPathsReportAFailedRequest) {
    const std::int32_t source = 1;
    expect_each_failure_writes_nothing<double>(12, 2, [&](Guarded<double> &out) {
        std::int32_t status = -1;
        dijkstraSparse(kGraph.rowStart.data(), kGraph.cols(), kGraph.vals(), &kGraph.n, &source, out.data(), &status);
        return status;
    });
}

}  // namespace
