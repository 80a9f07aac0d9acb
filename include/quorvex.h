/*
 * quorvex: numerical routines for a host data-analysis environment.
 *
 * Calling conventions
 *   - Matrices are flat and row-major: entry (a, b) of an r x c matrix is at
 *     position a*c + b.
 *   - Host entry points take every argument by pointer, scalars included (a
 *     scalar is the first element of a one-element vector) and return nothing.
 *     Direct routines take counts and positions by value.
 *   - Positions inside the library are 0-based; numbers handed back (component
 *     labels, predecessors, neighbour numbers) are 1-based with 0 meaning "no
 *     node". getOptAssign's matches are the one 0-based exception.
 *   - Inputs are trusted: no argument is validated and no error code is
 *     returned. Every routine requires n*n < 2^31. Input vectors are never
 *     modified; outputs are written only within their stated lengths.
 *   - No routine keeps state between calls; scratch storage is released before
 *     return. When scratch storage cannot be obtained a routine returns without
 *     writing its outputs (the assignment solver also prints one line).
 */
#ifndef QUORVEX_H
#define QUORVEX_H

#include <stdint.h>

#define QUORVEX_VERSION_MAJOR 1
#define QUORVEX_VERSION_MINOR 0
#define QUORVEX_VERSION_PATCH 0

#if defined(_WIN32)
#  define QUORVEX_API __declspec(dllexport)
#elif defined(__GNUC__)
#  define QUORVEX_API __attribute__((visibility("default")))
#else
#  define QUORVEX_API
#endif

#ifdef __cplusplus
#  define QUORVEX_NOEXCEPT noexcept
extern "C" {
#else
#  define QUORVEX_NOEXCEPT
#endif

/* ---- Connected components ------------------------------------------------
 * An entry of the n x n adjacency matrix is an edge when it compares unequal
 * to 0.0: NaN is an edge, +0.0 and -0.0 are not. A label is 1 + the position
 * of the node that named the component; labels are not renumbered. */

/* Returns 0 when n <= 0 or values[0] == 0; otherwise the smallest position p
 * in 1..n-1 with values[p] == 0, or 0 when there is none. Reads values[0..n-1]. */
QUORVEX_API int32_t checkZero(const int32_t *values, int32_t n) QUORVEX_NOEXCEPT;

/* ---- Shortest paths ------------------------------------------------------ */

/* ---- Assignment ------------------------------------------------------------ */

/* Record of an n x n assignment problem, built by hungarian_init and released
 * by hungarian_free. cost and assignment hold `rows` row pointers, each to
 * `cols` ints; the record owns them from hungarian_init to hungarian_free. */
typedef struct HungarianProblem {
    int32_t rows;
    int32_t cols;
    int32_t **cost;       /* working costs; reduced costs after solving */
    int32_t **assignment; /* 1 at the chosen cell of each row, else 0 */
} HungarianProblem;

/* Builds the size x size problem, size = max(rows, cols), rows, cols >= 0.
 * costs is read with row stride size (not cols): entry (i, j) is
 * costs[i*size + j] for i < rows, j < cols, so costs must hold at least
 * (rows-1)*size + cols entries; the added rows and columns cost 0. mode 1
 * maximises: each cost becomes maxCost - cost (maxCost = max(0, costs)),
 * saturating at INT32_MAX; any other mode minimises. Writes every field of *problem. When storage runs
 * out it prints "Out of memory in hungarian_init, (hungarian, line N)." on
 * stderr and leaves an empty record (0 x 0, null arrays). */
QUORVEX_API void hungarian_init(HungarianProblem *problem, const int32_t *costs, int32_t rows,
                                int32_t cols, int32_t mode) QUORVEX_NOEXCEPT;

/* Minimises the total of problem->cost over one cell per row and column, for
 * any int32 costs (64-bit arithmetic inside), and writes a 1 at the chosen
 * cells of problem->assignment (0 elsewhere). cost is replaced by the reduced
 * costs (>= 0, 0 at the chosen cells), each saturated to the int32 range.
 * Ties are broken in a fixed scan order. Leaves an empty record alone. When
 * storage runs out it prints "Out of memory in hungarian_solve, (hungarian,
 * line N)." on stderr and leaves the record unchanged. Should its optimality
 * self-check ever fail it prints one line naming hungarian_solve on stderr
 * and ends the process with a non-zero status. */
QUORVEX_API void hungarian_solve(HungarianProblem *problem) QUORVEX_NOEXCEPT;

/* Releases the arrays of a record built by hungarian_init (built or empty)
 * and sets cost and assignment to NULL; rows and cols stay. */
QUORVEX_API void hungarian_free(HungarianProblem *problem) QUORVEX_NOEXCEPT;

/* Matches the labels 1..k of two labelings of len items one to one so that
 * the number of items on which they agree is maximal (*maximise != 0) or
 * minimal (*maximise == 0). Writes match[0..k-1]: match[i] is the 0-based
 * label j of labelsB paired with label i+1 of labelsA. Labels outside 1..k
 * count nowhere. k >= 0; writes nothing when k == 0 or storage runs out. */
QUORVEX_API void getOptAssign(const int32_t *labelsA, const int32_t *labelsB, const int32_t *k,
                              const int32_t *len, const int32_t *maximise,
                              int32_t *match) QUORVEX_NOEXCEPT;

/* ---- Index-carrying sort ---------------------------------------------------- */

/* ---- Adaptive neighbour selection ------------------------------------------ */

/* ---- Randomised agglomerative clustering ----------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* QUORVEX_H */
