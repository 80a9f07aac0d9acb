// Plain transcription of the propagation method: whole passes of expand
// until a pass changes no label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvex::oracle {

inline void expand(const std::vector<double> &adjacency, std::int32_t n, std::vector<std::int32_t> &labels,
                   std::int32_t a) {
    // Comes before the conversions below, which would turn a negative n into a huge size.
    if (n <= 0) return;
    const std::size_t size = static_cast<std::size_t>(n);
    const std::size_t row = static_cast<std::size_t>(a) * size;
    // Starts from the node's own label, which the second loop changes only through a self-loop.
    // Labels 3, 1, 2 with edges from node 0 to 1 and 2 give m = 1 and end as 3, 1, 1.
    std::int32_t m = labels[static_cast<std::size_t>(a)];
    for (std::size_t i = 0; i < size; ++i)
        if (adjacency[row + i] != 0.0 && labels[i] < m) m = labels[i];
    for (std::size_t i = 0; i < size; ++i)
        if (adjacency[row + i] != 0.0) labels[i] = m;
}

// Labels for n >= 1.
inline std::vector<std::int32_t> weak_connex_assym(const std::vector<double> &adjacency, std::int32_t n) {
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<std::int32_t> labels(size);
    for (std::size_t i = 0; i < size; ++i) labels[i] = static_cast<std::int32_t>(i + 1);
    std::vector<std::int32_t> copy;
    // Later rows of a pass see the labels written by earlier ones. Labels can only fall and stay
    // at least 1, so some pass leaves the copy equal and the loop ends.
    do {
        copy = labels;
        for (std::int32_t k = 0; k < n; ++k) expand(adjacency, n, labels, k);
    } while (labels != copy);
    return labels;
}

}  // namespace quorvex::oracle
