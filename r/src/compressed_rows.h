// Graphs handed to the library's compressed-row routines, built once per
// call from what R holds: a dense column-major matrix (double, integer or
// logical) or the slots of a general compressed-column matrix (dgCMatrix).
#pragma once

#include "glue.h"

namespace quorvex::r {

struct CompressedRows {
    std::int32_t n = 0;
    std::int32_t *start = nullptr;  // n + 1 offsets
    std::int32_t *columns = nullptr;
    double *values = nullptr;
};

// What the scan of a dense matrix found: kOk, or the first NA/NaN or (when
// refused) negative entry, as 1-based row and column of R's matrix, or
// kTooManyEntries.
struct Scan {
    int status = kOk;
    std::int64_t row = 0;
    std::int64_t column = 0;
    std::int64_t entries = 0;  // non-zero entries, when status is kOk
};

// Checks every entry of the n x n matrix x and counts the non-zero ones.
Scan scan_dense(SEXP x, std::int32_t n, bool refuse_negative);

// Rows of R's matrix become the rows of the graph: entry [i, j] is the
// edge from i to j. `entries` is scan_dense's count.
CompressedRows rows_of_dense(SEXP x, std::int32_t n, std::int64_t entries);

// Columns of R's matrix become the rows of the graph, which is the graph of
// the transpose; for weak components the direction does not matter, and the
// copy needs no counting pass of its own.
CompressedRows columns_of_dense(SEXP x, std::int32_t n, std::int64_t entries);

// The slots p, i, x of an n x n compressed-column matrix, checked for the
// lengths the glue relies on (an error otherwise). `transpose` false reads
// them as compressed rows as they are (the graph of the transpose); true
// builds the compressed rows of the matrix itself.
CompressedRows rows_of_slots(SEXP p, SEXP i, SEXP x, std::int32_t n, bool transpose);

}  // namespace quorvex::r
