// Plain transcription of the sweep method and of checkZero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::oracle {

// Labels the components of a dense matrix one at a time. Node a takes label a + 1, which repeated
// sweeps over the rows spread until one adds no node. check_zero then gives the next unlabelled
// node, and its 0 can only mean that none is left, since node 0 is labelled first.
inline std::int32_t check_zero(const std::int32_t *values, std::int32_t n) {
    if (n <= 0) return 0;
    if (values[0] == 0) return 0;
    for (std::int32_t p = 1; p < n; ++p)
        if (values[p] == 0) return p;
    return 0;
}

// Labels for n >= 1 (an n x n matrix in `adjacency`).
inline std::vector<std::int32_t> weak_connex_sym(const std::vector<double> &adjacency, std::int32_t n) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<std::int32_t> labels(size, 0);
    std::vector<std::int32_t> flags(size, 0);
    std::size_t a = 0;
    for (;;) {
        labels[a] = static_cast<std::int32_t>(a + 1);
        for (std::size_t t = a; t < size; ++t) flags[t] = 0;
        bool new_label = true;
        while (new_label) {
            new_label = false;
            for (std::size_t t = a; t < size; ++t) {
                if (labels[t] != static_cast<std::int32_t>(a + 1) || flags[t] != 0) continue;
                // Nodes before a already have labels, as a was the first zero. A node labelled
                // behind t waits for the next sweep.
                for (std::size_t i = a + 1; i < size; ++i) {
                    if (labels[i] == 0 && adjacency[t * size + i] != 0.0) {
                        labels[i] = static_cast<std::int32_t>(a + 1);
                        new_label = true;
                    }
                }
                flags[t] = 1;
            }
        }
        const std::int32_t next = check_zero(labels.data(), n);
        if (next == 0) break;
        a = static_cast<std::size_t>(next);
    }
    return labels;
}

}  // namespace quorvex::oracle
