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

/* ---- Index-carrying sort ---------------------------------------------------- */

/* ---- Adaptive neighbour selection ------------------------------------------ */

/* ---- Randomised agglomerative clustering ----------------------------------- */

/* Clusters n objects from the n x n matrix `distances`, merging two clusters
 * per pass, drawn at random with odds growing with the inverse of their mean
 * distance, until no pair with a positive score is left; a pair with a
 * distance equal to *missing (IEEE equality: a NaN marker never matches)
 * between them never merges. Adds 1 to sizeCounts[s-1] for every final
 * cluster of size s (never clears it). Reads distances[0..n*n-1], *n and
 * *missing; n <= 0 adds nothing. Draws come from a generator of its own,
 * seeded from the calendar time in whole seconds at every call: two calls in
 * the same second on the same input give the same result. */
QUORVEX_API void rand_hclust(const double *distances, const int32_t *n, const double *missing,
                             int32_t *sizeCounts) QUORVEX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUORVEX_H */
