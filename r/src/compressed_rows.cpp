/*
 * Turns a square R matrix, dense or in column-compressed slots, into compressed rows: start[r] to
 * start[r + 1] bounds the slots of row r in columns and values. Dense input takes two steps:
 * scan_dense rejects unusable entries and counts the nonzero ones, then rows_of_dense or
 * columns_of_dense allocates by that count and fills. Slot input needs no scan and is either
 * borrowed in place or regrouped by a counting sort.
 */
#include "compressed_rows.h"

#include <limits>

namespace quorvex::r {
namespace {

// The offsets in start are 32-bit and the last one equals the number of entries, so a larger count
// could not be represented.
constexpr std::int64_t kMaxEntries = std::numeric_limits<std::int32_t>::max();

// ISNAN is true for both NA and NaN.
bool missing(double v) { return ISNAN(v); }
bool missing(int v) { return v == NA_INTEGER; }

// Column-major entries of x as one of R's three storage types.
template <class F>
void with_entries(SEXP x, F &&body) {
    if (TYPEOF(x) == REALSXP)
        body(REAL(x));
    else
        body(INTEGER(x));  // integer and logical share the int storage
}

template <class T>
Scan scan_entries(const T *x, std::size_t n, bool refuse_negative) {
    Scan s;
    for (std::size_t j = 0; j < n; ++j) {
        const T *column = x + j * n;
        for (std::size_t i = 0; i < n; ++i) {
            const T v = column[i];
            // NaN compares unequal to 0, so a missing double is not skipped here and reaches the
            // test below.
            if (v == 0) continue;
            if (missing(v) || (refuse_negative && v < 0)) {
                // NA_INTEGER is the smallest int and thus also negative; asking missing() first
                // reports it as missing.
                s.status = missing(v) ? kMissingEntry : kNegativeEntry;
                // Positions are 1-based, as R counts, and name the first offender in column-major
                // order: (3, 1) comes before (1, 2).
                s.row = static_cast<std::int64_t>(i) + 1;
                s.column = static_cast<std::int64_t>(j) + 1;
                return s;
            }
            ++s.entries;
        }
    }
    if (s.entries > kMaxEntries) s.status = kTooManyEntries;
    return s;
}

CompressedRows allocate(std::int32_t n, std::int64_t entries) {
    CompressedRows g;
    g.n = n;
    g.start = scratch<std::int32_t>(static_cast<std::size_t>(n) + 1);
    g.columns = scratch<std::int32_t>(static_cast<std::size_t>(entries));
    g.values = scratch<double>(static_cast<std::size_t>(entries));
    return g;
}

}  // namespace

Scan scan_dense(SEXP x, std::int32_t n, bool refuse_negative) {
    Scan s;
    with_entries(x, [&](const auto *v) { s = scan_entries(v, static_cast<std::size_t>(n), refuse_negative); });
    return s;
}

// The count must come from a scan of the same x and n, since the fill writes one slot per nonzero
// entry without checking the bound.
CompressedRows rows_of_dense(SEXP x, std::int32_t n, std::int64_t entries) {
    CompressedRows g = allocate(n, entries);
    const std::size_t size = static_cast<std::size_t>(n);
    with_entries(x, [&](const auto *v) {
        for (std::size_t i = 0; i <= size; ++i) g.start[i] = 0;
        for (std::size_t j = 0; j < size; ++j)
            for (std::size_t i = 0; i < size; ++i)
                if (v[j * size + i] != 0) ++g.start[i + 1];
        // Running sums turn counts into offsets: rows with 2, 0 and 3 entries give 0, 2, 0, 3 and
        // then 0, 2, 2, 5.
        for (std::size_t i = 0; i < size; ++i) g.start[i + 1] += g.start[i];
        // Filled column by column, so each row's columns come in ascending
        // order; `next` walks the rows' slots and is restored from start.
        std::int32_t *next = scratch<std::int32_t>(size);
        for (std::size_t i = 0; i < size; ++i) next[i] = g.start[i];
        for (std::size_t j = 0; j < size; ++j)
            for (std::size_t i = 0; i < size; ++i) {
                const auto w = v[j * size + i];
                if (w == 0) continue;
                const std::int32_t at = next[i]++;
                g.columns[at] = static_cast<std::int32_t>(j);
                g.values[at] = static_cast<double>(w);
            }
    });
    return g;
}

// Here each column of x becomes a row of the result and g.columns holds row indices of x. Storage
// order already matches, so one pass suffices without counting first.
CompressedRows columns_of_dense(SEXP x, std::int32_t n, std::int64_t entries) {
    CompressedRows g = allocate(n, entries);
    const std::size_t size = static_cast<std::size_t>(n);
    with_entries(x, [&](const auto *v) {
        std::int32_t at = 0;
        g.start[0] = 0;
        for (std::size_t j = 0; j < size; ++j) {
            const auto *column = v + j * size;
            for (std::size_t i = 0; i < size; ++i) {
                if (column[i] == 0) continue;
                g.columns[at] = static_cast<std::int32_t>(i);
                g.values[at] = static_cast<double>(column[i]);
                ++at;
            }
            // Written for empty columns too, which then get equal start and end offsets.
            g.start[j + 1] = at;
        }
    });
    return g;
}

CompressedRows rows_of_slots(SEXP p, SEXP i, SEXP x, std::int32_t n, bool transpose) {
    if (n < 0 || TYPEOF(p) != INTSXP || XLENGTH(p) != static_cast<R_xlen_t>(n) + 1)
        Rf_error("the column offsets (slot p) must be n + 1 integers");
    const std::int32_t *offsets = INTEGER(p);
    // Reading offsets[n] relies on the length check above.
    const std::int32_t entries = offsets[n];
    if (offsets[0] != 0 || entries < 0 || TYPEOF(i) != INTSXP || XLENGTH(i) < entries || TYPEOF(x) != REALSXP ||
        XLENGTH(x) < entries)
        Rf_error("the slots i and x must hold p[n + 1] entries of type integer and double");
    // The library checks the rest of the structure (offsets, rows in range
    // and ascending) before it reads any entry.
    CompressedRows g;
    g.n = n;
    if (!transpose) {
        // The result shares the R vectors' storage, so it must not be written through and is valid
        // only while p, i and x are.
        g.start = const_cast<std::int32_t *>(offsets);
        g.columns = INTEGER(i);
        g.values = REAL(x);
        return g;
    }
    // With the first offset 0 and the last equal to entries, this keeps every e of the fill loop
    // below within the slots.
    for (std::int32_t c = 0; c < n; ++c)
        if (offsets[c + 1] < offsets[c]) Rf_error("the column offsets (slot p) must not decrease");
    const std::int32_t *rows = INTEGER(i);
    // Row indices subscript start and next below, so they must be in range before the counting
    // begins.
    for (std::int32_t e = 0; e < entries; ++e)
        if (rows[e] < 0 || rows[e] >= n) Rf_error("a row index (slot i) lies outside the matrix");
    g = allocate(n, entries);
    for (std::int32_t r = 0; r <= n; ++r) g.start[r] = 0;
    for (std::int32_t e = 0; e < entries; ++e) ++g.start[rows[e] + 1];
    for (std::int32_t r = 0; r < n; ++r) g.start[r + 1] += g.start[r];
    std::int32_t *next = scratch<std::int32_t>(static_cast<std::size_t>(n));
    for (std::int32_t r = 0; r < n; ++r) next[r] = g.start[r];
    const double *values = REAL(x);
    // Visiting c in ascending order leaves each row's columns ascending, whatever the order of
    // rows within a column.
    for (std::int32_t c = 0; c < n; ++c)
        for (std::int32_t e = offsets[c]; e < offsets[c + 1]; ++e) {
            const std::int32_t at = next[rows[e]]++;
            g.columns[at] = c;
            g.values[at] = values[e];
        }
    return g;
}

}  // namespace quorvex::r
