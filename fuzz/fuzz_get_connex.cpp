// getConnex (both methods), its status form and checkZero on matrices rich
// in the values that decide an edge: +0.0 and -0.0 are not edges, NaN is.
// The large twin draws matrices up to 200 x 200 with a few edges a row, so
// that components are long and the sweeps and classes have work to do.
#include "fuzz_support.h"

#include "quorvex.h"

#include "graph/weak_connex_assym_oracle.h"
#include "graph/weak_connex_sym_oracle.h"

using namespace quorvex::fuzz;

namespace {

// Half of the draws are zeros, two +0.0 for each -0.0, and one in six is NaN at the least; the
// rest come from pick_real.
double pick_entry(FuzzedDataProvider &in) {
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
    case 1:
        return 0.0;
    case 2:
        return -0.0;
    case 3:
        return std::numeric_limits<double>::quiet_NaN();
    default:
        return pick_real(in);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    const std::int32_t n = in.ConsumeIntegralInRange<std::int32_t>(-2, sized(24, 200));
    const std::int32_t symmetric = in.ConsumeBool() ? pick_int(in) : 0;
    const bool mirror = in.ConsumeBool();
    const std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Large matrices: about `degree` entries drawn a row, the rest 0.0.
    const std::size_t degree = kLarge ? in.ConsumeIntegralInRange<std::size_t>(0, 6) : 0;
    Bulk bulk(in);
    auto entry = [&]() {
        if (kLarge && (*bulk).ConsumeIntegralInRange<std::size_t>(0, nn) >= degree) return 0.0;
        return pick_entry(*bulk);
    };

    Exact<double> adjacency(nn * nn);
    for (std::size_t t = 0; t < nn; ++t)
        for (std::size_t i = 0; i < nn; ++i)
            adjacency[t * nn + i] = (mirror && i < t) ? adjacency[i * nn + t] : entry();
    const auto adjacency_before = adjacency.bytes();

    auto labels = Guarded<std::int32_t>::unwritten(nn);
    getConnex(adjacency.data(), &n, &symmetric, labels.data());
    require(adjacency.bytes() == adjacency_before, "getConnex changed adjacency");
    require(labels.guards_intact(), "getConnex wrote outside labels");
    for (std::size_t i = 0; i < nn; ++i) {
        const std::int32_t l = labels.get(i);
        require(l >= 1 && l <= n, "label outside 1..n");
        require(l <= static_cast<std::int32_t>(i) + 1, "label above own number");
    }
    if (nn > 0) require(labels.get(0) == 1, "node 0 not labelled 1");

    auto checked = Guarded<std::int32_t>::unwritten(nn);
    std::int32_t status = -99;
    getConnexStatus(adjacency.data(), &n, &symmetric, checked.data(), &status);
    require(checked.guards_intact(), "getConnexStatus wrote outside labels");
    require(status == (n < 0 ? QUORVEX_STATUS_NEGATIVE_N : QUORVEX_STATUS_OK), "getConnexStatus gave another status");
    require(n > 0 ? checked.bytes() == labels.bytes() : checked.untouched(), "getConnexStatus differs from getConnex");
    check_refused_scratch(in, checked, status, [&](Guarded<std::int32_t> &out) {
        std::int32_t s = -99;
        getConnexStatus(adjacency.data(), &n, &symmetric, out.data(), &s);
        return s;
    });

    // The direct methods, on the same matrix.
    auto sweep = Guarded<std::int32_t>::unwritten(nn), propagation = Guarded<std::int32_t>::unwritten(nn);
    weakConnexSym(adjacency.data(), n, sweep.data());
    weakConnexAssym(adjacency.data(), n, propagation.data());
    require(sweep.guards_intact() && propagation.guards_intact(), "direct method wrote outside labels");
    require(nn > 0 || (sweep.untouched() && propagation.untouched()), "n <= 0 wrote labels");
    require(labels.bytes() == (symmetric != 0 ? sweep.bytes() : propagation.bytes()),
            "getConnex differs from the method it selects");
    if (nn > 0) {
        const std::vector<double> matrix(adjacency.data(), adjacency.data() + nn * nn);
        const auto by_sweep = quorvex::oracle::weak_connex_sym(matrix, n);
        const auto by_propagation = quorvex::oracle::weak_connex_assym(matrix, n);
        for (std::size_t i = 0; i < nn; ++i) {
            require(sweep.get(i) == by_sweep[i], "weakConnexSym differs from its oracle");
            require(propagation.get(i) == by_propagation[i], "weakConnexAssym differs from its oracle");
        }
    }
    if (mirror) {
        // Symmetric matrix: both methods give 1 + the smallest member of each component.
        require(sweep.bytes() == propagation.bytes(), "methods differ on a symmetric matrix");
    }

    // checkZero on a vector of the drawn length, read through an exact buffer.
    const std::size_t len = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    Exact<std::int32_t> values(len);
    for (std::size_t i = 0; i < len; ++i) values[i] = in.ConsumeIntegralInRange<int>(0, 3) == 0 ? 0 : pick_int(in);
    const std::int32_t count =
        in.ConsumeBool() ? static_cast<std::int32_t>(len) : in.ConsumeIntegralInRange<std::int32_t>(-3, 0);
    require(checkZero(values.data(), count) == quorvex::oracle::check_zero(values.data(), count),
            "checkZero differs from its oracle");
    return 0;
}
