// Optimal one-to-one matching of the labels of two partitions.
#pragma once

#include "assign/outcome.h"

#include <cstdint>

namespace quorvex::assign {

// Adds to table (k x k, row-major) one count per item whose labels a and b
// both lie in 1..k, at (a-1, b-1). One pass over the items.
void count_pairs(const std::int32_t *labelsA, const std::int32_t *labelsB, std::int32_t k, std::int32_t len,
                 std::int32_t *table) noexcept;

// match[i] = the 0-based label of the second partition matched with label
// i+1 of the first. Nothing is written when k <= 0 (solved) or unless the
// outcome is solved: out_of_memory (null/0 for the table, or the solver's
// function and line) or the solver's failed_check. Everything obtained is
// released before it returns.
Outcome match_labels(const std::int32_t *labelsA, const std::int32_t *labelsB, std::int32_t k, std::int32_t len,
                     bool maximise, std::int32_t *match) noexcept;

}  // namespace quorvex::assign
