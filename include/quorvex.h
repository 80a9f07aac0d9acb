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
 *   - The routines without a status argument trust their inputs: no
 *     argument is validated and no error code is returned. Every such routine
 *     requires n*n < 2^31, except estimK_RML without a weight matrix (see
 *     there). Every entry point with a status argument (the sparse-graph ones
 *     from version 1.2, estimK_RML_rows from 1.3, and those of later
 *     versions) checks its whole input, writes a status code on every call
 *     and nothing else when it is not QUORVEX_STATUS_OK (the codes are under
 *     "Sparse graphs"). Input vectors are never modified; outputs are
 *     written only within their stated lengths.
 *   - No routine keeps state between calls; scratch storage is released before
 *     return. When scratch storage cannot be obtained a routine returns without
 *     writing its outputs (the assignment solver also prints one line).
 *
 * Column-major hosts (R, Fortran, Julia, MATLAB) store entry (a, b) at
 * b*r + a, so the library reads such a matrix transposed: pass the transpose
 * (in R, as.double(t(m)); a symmetric matrix needs nothing), and read the n x
 * kMax neighbour table of estimK_RML row by row (in R, matrix(out, n,
 * byrow = TRUE)). Through R's .C, which passes every argument as a pointer to
 * a copy as the host entry points expect, each int32_t must be as.integer and
 * each double as.double: where an int32_t is read, a double gives the first
 * four of its eight bytes (0 for 5.0 on little-endian machines) and no error;
 * NaN, NA and Inf pass only with NAOK = TRUE; and PACKAGE = names the library
 * as dyn.load registered it ("libquorvex"). examples/demo.R calls every host
 * entry point this way.
 */
#ifndef QUORVEX_H
#define QUORVEX_H

#include <stdint.h>

#define QUORVEX_VERSION_MAJOR 1
#define QUORVEX_VERSION_MINOR 8
#define QUORVEX_VERSION_PATCH 0

#if defined(_WIN32) && defined(QUORVEX_BUILDING)
#  define QUORVEX_API __declspec(dllexport)
#elif defined(_WIN32)
#  define QUORVEX_API __declspec(dllimport)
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

/* Host entry point. Labels the components of adjacency[n*n]: *symmetric
 * non-zero selects weakConnexSym, zero weakConnexAssym. Reads *n and
 * *symmetric; writes labels[0..n-1]. */
QUORVEX_API void getConnex(const double *adjacency, const int32_t *n, const int32_t *symmetric,
                           int32_t *labels) QUORVEX_NOEXCEPT;

/* Sweep method for symmetric matrices: the first unlabelled node seeds a
 * component that takes every unlabelled node reachable from it through rows
 * already in the component; the label is 1 + the seed's position (for a
 * symmetric matrix the component's smallest position). Reads adjacency[n*n];
 * writes labels[0..n-1]; writes nothing when n <= 0. */
QUORVEX_API void weakConnexSym(const double *adjacency, int32_t n, int32_t *labels) QUORVEX_NOEXCEPT;

/* One propagation step over row `node` (0-based, 0..n-1): m = the smallest
 * label among node and its neighbours in that row; every neighbour (and node
 * itself only when its diagonal entry is an edge) gets m. Reads
 * adjacency[n*n]; reads and writes labels[0..n-1]; does nothing when n <= 0. */
QUORVEX_API void expand(const double *adjacency, int32_t n, int32_t *labels, int32_t node) QUORVEX_NOEXCEPT;

/* Propagation method for any matrix: starting from labels[i] = i + 1, the
 * labels that passes of expand over rows 0..n-1 reach when a pass changes
 * nothing (computed with one read of the matrix). On an asymmetric matrix
 * this can differ from the weakly connected components. Reads
 * adjacency[n*n]; writes labels[0..n-1]; leaves them untouched when n <= 0. */
QUORVEX_API void weakConnexAssym(const double *adjacency, int32_t n, int32_t *labels) QUORVEX_NOEXCEPT;

/* ---- Shortest paths ------------------------------------------------------
 * Entry (c, i) of the n x n matrix is the length of the edge from c to i; it
 * is an edge only when strictly greater than 0 (zero, negative and NaN
 * entries are not edges). */

/* Host entry point. Dijkstra's method from node *source (1-based, 1..n).
 * Reads weights[n*n], *n, *source; writes paths[0..3n-1]: distances in
 * [0, n), 1-based predecessors in [n, 2n) and edge counts in [2n, 3n), all as
 * reals; the source and unreached nodes have predecessor 0 and count 0, and
 * unreached nodes distance n * maxW + 1.0 (maxW the largest entry, 0 when
 * none is positive). Among equal-length paths the first found is kept.
 * Writes nothing when n <= 0 or *source is outside 1..n. */
QUORVEX_API void dijkstra(const double *weights, const int32_t *n, const int32_t *source,
                          double *paths) QUORVEX_NOEXCEPT;

/* ---- Status forms of the dense routines (from version 1.8) ----------------
 * Each takes the arguments of the routine it is named after, then status,
 * and gives exactly (bit for bit) that routine's outputs whenever it writes
 * QUORVEX_STATUS_OK. It checks its counts first and writes *status on every
 * call; on any status other than QUORVEX_STATUS_OK nothing else is written.
 * The checks, in order: a negative count (QUORVEX_STATUS_NEGATIVE_N), a
 * matrix past the n*n < 2^31 limit of the dense routines
 * (QUORVEX_STATUS_TOO_LARGE, nothing allocated), then the routine's own
 * checks, then scratch storage (QUORVEX_STATUS_OUT_OF_MEMORY). None prints
 * anything or ends the process. */

/* getConnex with a status: reads adjacency[n*n], *n, *symmetric; writes
 * labels[0..n-1] (nothing when *n == 0) and *status: NEGATIVE_N (*n < 0),
 * TOO_LARGE (*n > 46340), OUT_OF_MEMORY or OK. */
QUORVEX_API void getConnexStatus(const double *adjacency, const int32_t *n, const int32_t *symmetric, int32_t *labels,
                                 int32_t *status) QUORVEX_NOEXCEPT;

/* dijkstra with a status: reads weights[n*n], *n, *source; writes
 * paths[0..3n-1] and *status: NEGATIVE_N (*n < 0), TOO_LARGE (*n > 46340),
 * QUORVEX_STATUS_SOURCE_OUT_OF_RANGE (*source outside 1..n, any source when
 * *n == 0), OUT_OF_MEMORY or OK. */
QUORVEX_API void dijkstraStatus(const double *weights, const int32_t *n, const int32_t *source, double *paths,
                                int32_t *status) QUORVEX_NOEXCEPT;

/* ---- Sparse graphs (compressed sparse rows) ---------------------------------
 * A graph of n nodes given by its stored entries, row by row: rowStart holds
 * n + 1 offsets (rowStart[0] == 0, non-decreasing), and row r's entries are
 * columns[rowStart[r] .. rowStart[r+1]-1] (0-based node positions, strictly
 * increasing within the row) with their reals at the same positions of
 * values. Every entry not stored is 0.0. The graph is the dense n x n matrix
 * with those entries, and each routine gives exactly (bit for bit) what its
 * dense counterpart gives on that matrix, for any n up to 2^31 - 1 and up to
 * 2^31 - 1 stored entries (positions are formed in 64-bit arithmetic).
 *
 * These entry points (three of 1.2, two of 1.5) check their input and write
 * *status on every call. The checks run in the order of the codes below, each over the whole
 * input before the next starts; the first that fails gives its code. On any
 * status other than QUORVEX_STATUS_OK nothing else is written. */

#define QUORVEX_STATUS_OK 0
#define QUORVEX_STATUS_NEGATIVE_N 1          /* *n < 0 */
#define QUORVEX_STATUS_FIRST_OFFSET 2        /* rowStart[0] != 0 */
#define QUORVEX_STATUS_DECREASING_OFFSETS 3  /* rowStart[r+1] < rowStart[r] for some r */
#define QUORVEX_STATUS_COLUMN_OUT_OF_RANGE 4 /* a column outside 0..n-1 */
#define QUORVEX_STATUS_COLUMNS_UNSORTED 5    /* columns not strictly increasing within a row */
#define QUORVEX_STATUS_SOURCE_OUT_OF_RANGE 6 /* *source outside 1..n (any source when n == 0) */
#define QUORVEX_STATUS_OUT_OF_MEMORY 7       /* scratch storage could not be obtained */
/* The codes of estimK_RML_rows (from version 1.3), besides 0, 1 and 7. */
#define QUORVEX_STATUS_DIMENSION 8         /* *dim < 1 */
#define QUORVEX_STATUS_NEIGHBOUR_COUNTS 9  /* not 0 <= *kMin <= *kMax <= max(*n - 1, 0) */
#define QUORVEX_STATUS_ANGLE 10            /* *angleLimit is NaN */
#define QUORVEX_STATUS_ROW_RANGE 11        /* not 0 <= *first, 0 <= *count, *first + *count <= *n */
#define QUORVEX_STATUS_POINT_NOT_FINITE 12 /* a coordinate is NaN or infinite */
/* The codes of solveAssignment (from version 1.4), besides 0, 1 and 7. */
#define QUORVEX_STATUS_INVALID_COST 13 /* NaN, the invalid infinity, or a spread max - min that overflows */
#define QUORVEX_STATUS_INFEASIBLE 14   /* no assignment of min(rows, cols) allowed cells */
#define QUORVEX_STATUS_FAILED_CHECK 15 /* the result failed its self-check (nothing written) */
/* The code of dijkstraSparseSources (from version 1.5), besides 0 to 7. */
#define QUORVEX_STATUS_LIMIT 16 /* *limit is NaN or negative */
/* The code of the clustering's exports with a status (from version 1.6),
 * besides 0, 1 and 7. */
#define QUORVEX_STATUS_TOO_LARGE 17 /* *n above the header's size limit */
/* The codes of the shared neighbour index (from version 1.7). */
#define QUORVEX_STATUS_INDEX_MISMATCH 18 /* a sound index, built for another n, dim, kMax, cloud or version */
#define QUORVEX_STATUS_INDEX_CORRUPT 19  /* not an index this library wrote, or one altered since */

/* Host entry point. getConnex on the sparse graph: *symmetric non-zero
 * selects the sweep method, zero the propagation method, with the labels
 * either gives on the dense matrix (a stored entry is an edge when it is
 * not 0.0; NaN is one). Reads rowStart[0..n], columns and values
 * [0..rowStart[n]-1], *n, *symmetric; writes labels[0..n-1] and *status.
 * O(n + m) time for m stored entries. Scratch: 4 bytes a node for the sweep
 * method, 36 bytes a node for the propagation method, none per entry. */
QUORVEX_API void getConnexSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                 const int32_t *n, const int32_t *symmetric, int32_t *labels,
                                 int32_t *status) QUORVEX_NOEXCEPT;

/* Host entry point. The weakly connected components of any sparse graph: a
 * stored entry (r, c) that is an edge (not 0.0, NaN included) joins r and c
 * in both directions. Each node is labelled 1 + the smallest node of its
 * component, which is what the sweep method gives on the symmetrised matrix
 * ((i, j) an edge when (i, j) or (j, i) is); no transpose is needed. Reads
 * rowStart[0..n], columns and values [0..rowStart[n]-1], *n; writes
 * labels[0..n-1] and *status. O(n + m) time; scratch 8 bytes a node. */
QUORVEX_API void weakComponentsSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                      const int32_t *n, int32_t *labels, int32_t *status) QUORVEX_NOEXCEPT;

/* Host entry point. dijkstra on the sparse graph from node *source (1-based):
 * a stored entry is an edge when it is strictly greater than 0. Writes
 * paths[0..3n-1] exactly as dijkstra does (distances, 1-based predecessors,
 * edge counts; unreached nodes keep n * maxW + 1.0, maxW the largest stored
 * entry or 0 when none is positive, formed in doubles and never replaced by
 * infinity) and *status. Among equal distances the lowest position is
 * settled first, and a row relaxes its entries in column order, so ties are
 * broken as in the dense routine. O((n + m) log n) time; scratch 20 bytes a
 * node, none per entry. */
QUORVEX_API void dijkstraSparse(const int32_t *rowStart, const int32_t *columns, const double *values, const int32_t *n,
                                const int32_t *source, double *paths, int32_t *status) QUORVEX_NOEXCEPT;

/* Host entry point. The strongly connected components of the sparse graph:
 * a stored entry (r, c) that is an edge (not 0.0, NaN included) leads from
 * r to c, and two nodes share a component when each reaches the other.
 * Each node is labelled 1 + the smallest node of its component. Reads
 * rowStart[0..n], columns and values [0..rowStart[n]-1], *n; writes
 * labels[0..n-1] and *status, with the checks and codes of the sparse
 * entry points above. No recursion: any n up to 2^31 - 1. Every node is
 * entered once and every entry read at most three times (the row checks'
 * pass, the search, and its return along the entry), so O(n + m) time;
 * scratch 8 bytes a node, none per entry. Available from version 1.5. */
QUORVEX_API void strongComponentsSparse(const int32_t *rowStart, const int32_t *columns, const double *values,
                                        const int32_t *n, int32_t *labels, int32_t *status) QUORVEX_NOEXCEPT;

/* Host entry point. One search of dijkstraSparse from all nodes
 * sources[0..nSources-1] (1-based; repeats allowed, nSources == 0 allowed)
 * at once, each source at distance 0. Writes paths[0..3n-1] as
 * dijkstraSparse does (distances, 1-based predecessors, edge counts, as
 * reals; the same unreached value n * maxW + 1.0) and origins[0..n-1]: the
 * 1-based source that a reached node's path starts from, 0 for an
 * unreached node. A path longer than *limit is not followed: a node whose
 * distance would exceed *limit is written as unreached, and the search ends
 * when no node within *limit is left, so its cost follows what it reaches.
 * Nodes are settled in (distance, position) order and the first relaxation
 * that reaches a node's final distance keeps it, so: with one source and
 * *limit = +inf every output equals dijkstraSparse's bit for bit; each
 * distance equals the smallest of the distances from the single sources;
 * a distance <= *limit equals the unlimited one, with its predecessor,
 * count and origin; and origins[v] == origins[predecessor of v]. The
 * checks, in order, each over the whole input: those of the sparse entry
 * points (the column checks and maxW in one pass over the entries), *nSources
 * < 0 (QUORVEX_STATUS_NEGATIVE_N), a source outside 1..n
 * (QUORVEX_STATUS_SOURCE_OUT_OF_RANGE), a NaN or negative *limit
 * (QUORVEX_STATUS_LIMIT), scratch storage; on any status but
 * QUORVEX_STATUS_OK nothing else is written. Reads rowStart[0..n], columns
 * and values [0..rowStart[n]-1], *n, sources[0..nSources-1], *nSources,
 * *limit. O(n + m + (n' + m') log n') time for the n' nodes within *limit
 * and their m' entries; scratch 20 bytes a node, none per entry. Available
 * from version 1.5. */
QUORVEX_API void dijkstraSparseSources(const int32_t *rowStart, const int32_t *columns, const double *values,
                                       const int32_t *n, const int32_t *sources, const int32_t *nSources,
                                       const double *limit, double *paths, int32_t *origins,
                                       int32_t *status) QUORVEX_NOEXCEPT;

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
 * saturating at INT32_MAX; any other mode minimises. Writes every field of
 * *problem. When storage runs out it prints "Out of memory in hungarian_init, (hungarian, line N)." on
 * stderr and leaves an empty record (0 x 0, null arrays). */
QUORVEX_API void hungarian_init(HungarianProblem *problem, const int32_t *costs, int32_t rows, int32_t cols,
                                int32_t mode) QUORVEX_NOEXCEPT;

/* Minimises the total of problem->cost over one cell per row and column, for
 * any int32 costs (64-bit arithmetic inside), and writes a 1 at the chosen
 * cells of problem->assignment (0 elsewhere). cost is replaced by the reduced
 * costs (>= 0, 0 at the chosen cells), each saturated to the int32 range.
 * Ties are broken in a fixed scan order. Leaves an empty record alone. When
 * storage runs out it prints "Out of memory in hungarian_solve, (hungarian,
 * line N)." on stderr and leaves the record unchanged. Before it writes the
 * result it checks it against the dual certificate (no negative reduced cost,
 * every row on a cell of reduced cost 0, every column used exactly once);
 * should that check ever fail it prints one line naming hungarian_solve on
 * stderr and ends the process with a non-zero status. */
QUORVEX_API void hungarian_solve(HungarianProblem *problem) QUORVEX_NOEXCEPT;

/* Releases the arrays of a record built by hungarian_init (built or empty)
 * and sets cost and assignment to NULL; rows and cols stay. */
QUORVEX_API void hungarian_free(HungarianProblem *problem) QUORVEX_NOEXCEPT;

/* Host entry point. Matches the labels 1..k of two labelings of len items one
 * to one so that the number of items on which they agree is maximal (*maximise
 * != 0) or minimal (*maximise == 0). Writes match[0..k-1]: match[i] is the
 * 0-based label j of labelsB paired with label i+1 of labelsA. Labels outside
 * 1..k count nowhere. k >= 0; writes nothing when k == 0 or storage runs out
 * (printing the solver's out-of-memory line when it is the solver's storage
 * that ran out, nothing for its own table). The solver's self-check applies. */
QUORVEX_API void getOptAssign(const int32_t *labelsA, const int32_t *labelsB, const int32_t *k, const int32_t *len,
                              const int32_t *maximise, int32_t *match) QUORVEX_NOEXCEPT;

/* Host entry point. Real-valued assignment of any shape: chooses min(rows,
 * cols) cells of the rows x cols matrix costs (row-major, read in place), no
 * two in one row or column, with the smallest total (*maximize == 0) or the
 * largest (*maximize != 0). Writes rowToCol[0..rows-1], the 1-based column of
 * each row, 0 for a row left out (only when rows > cols), and *status.
 *
 * Minimising, a +inf cell is forbidden; maximising, a -inf cell is. NaN,
 * -inf when minimising and +inf when maximising are invalid. The checks run
 * in this order: *rows < 0 or *cols < 0 (QUORVEX_STATUS_NEGATIVE_N); an
 * invalid entry, or finite entries whose max - min is not finite
 * (QUORVEX_STATUS_INVALID_COST); scratch storage
 * (QUORVEX_STATUS_OUT_OF_MEMORY); no assignment of min(rows, cols) allowed
 * cells (QUORVEX_STATUS_INFEASIBLE); the self-check below
 * (QUORVEX_STATUS_FAILED_CHECK). On any status but QUORVEX_STATUS_OK nothing
 * else is written. rows == 0 or cols == 0 is OK with rowToCol all 0, and
 * costs may then be NULL.
 *
 * Shortest augmenting paths on row and column duals, without padding a
 * rectangle. Deterministic: the same input gives the same result. Exactly
 * optimal where the costs, and the duals formed from their sums and
 * differences, are exact in doubles (integers below 2^50 / (rows + cols),
 * multiples of 1/8 below 2^47 / (rows + cols), ...);
 * otherwise within 2 max(rows, cols) tau of the optimum, where
 * tau = 8 (rows + cols)^2 2^-52 A and A is the largest |finite cost|.
 * Among several optimal assignments which one comes out is not specified.
 * The self-check, on the costs as minimised (negated when maximising): with
 * the solver's row duals u and column duals v, (a) every allowed cell has
 * c - u - v >= -tau, (b) every chosen cell is allowed with |c - u - v| <=
 * tau, (c) the chosen cells lie in distinct rows and columns, every line of
 * the shorter side holding one, and (d) every line of the longer side has
 * its dual <= tau, and within tau of 0 when no cell is chosen in it. The
 * check fails only where a dual overflows, which takes costs whose sums
 * come near the largest double.
 *
 * Scratch: 24 bytes a line of the shorter side and 44 bytes a line of the
 * longer side; for cols < rows < 4 cols also a transposed copy of the
 * matrix (8 rows cols bytes), where its row scans pay for it; a taller
 * matrix, or one whose copy cannot be obtained, is read in place. No size
 * limit besides memory: positions are 64-bit.
 * O(min(rows, cols)^2 max(rows, cols)) time in the worst case. Available
 * from version 1.4. */
QUORVEX_API void solveAssignment(const double *costs, const int32_t *rows, const int32_t *cols, const int32_t *maximize,
                                 int32_t *rowToCol, int32_t *status) QUORVEX_NOEXCEPT;
/* getOptAssign with a status (see "Status forms of the dense routines"):
 * reads labelsA[0..len-1], labelsB[0..len-1], *k, *len, *maximise; writes
 * match[0..k-1] (nothing when *k == 0) and *status: NEGATIVE_N (*k < 0 or
 * *len < 0), TOO_LARGE (*k > 46340, the k x k table past 2^31 cells),
 * OUT_OF_MEMORY (the table or the solver's storage; no line is printed),
 * QUORVEX_STATUS_FAILED_CHECK (the solver's result failed its self-check;
 * the process goes on and nothing is written) or OK. Available from
 * version 1.8. */
QUORVEX_API void getOptAssignStatus(const int32_t *labelsA, const int32_t *labelsB, const int32_t *k,
                                    const int32_t *len, const int32_t *maximise, int32_t *match,
                                    int32_t *status) QUORVEX_NOEXCEPT;

/* ---- Index-carrying sort ---------------------------------------------------- */

/* Hoare partition of keys[lo..hi] around the pivot keys[lo]; every exchange of
 * two keys is applied to companions too. Both scans stop on keys equal to the
 * pivot and on NaN keys. Returns the split p (lo <= p < hi when lo < hi; lo
 * when lo >= hi): keys[lo..p] <= pivot <= keys[p+1..hi] when no key is NaN.
 * Reads and writes keys and companions at lo..hi only. */
QUORVEX_API int32_t partitionner(double *keys, int32_t *companions, int32_t lo, int32_t hi) QUORVEX_NOEXCEPT;

/* Sorts keys[lo..hi] ascending by repeated partitionner, carrying companions
 * along; not stable, and the order of equal keys and the place of NaN keys
 * are those the partition produces. Does nothing when lo >= hi. Recursion
 * depth is O(log(hi - lo)). Reads and writes lo..hi only. */
QUORVEX_API void quickSort(double *keys, int32_t *companions, int32_t lo, int32_t hi) QUORVEX_NOEXCEPT;

/* ---- Adaptive neighbour selection ------------------------------------------ */

/* Host entry point. For each of the n points (n x dim, row-major in points):
 * its kMax nearest other points in Euclidean distance, nearest first, ties in
 * quickSort's order; a candidate is kept unless an earlier candidate c sees
 * the point and the candidate at an angle whose cosine is below -angleLimit;
 * rejected candidates return nearest first until kMin are kept; then far
 * members are trimmed from the end (never below kMin) while their measure over
 * the mean measure of the kept set is >= 1.8 (measure weights[i*n + g], when
 * weights[0] >= 0, -0.0 included) or >= 1.5 (measure the distance; only
 * weights[0] is read). Writes neighbours[0 .. n*kMax-1]: row i lists 1-based
 * point numbers, then zeros. Limits: kMin >= 0, kMax <= n - 1, finite
 * coordinates, distances below 2^53, n*kMax < 2^31 and n*dim < 2^31; n*n <
 * 2^31 only when a weight matrix is given (nothing of size n*n is formed
 * without one). Outside the limits it still stays within the vectors: with
 * kMax >= n the candidates are the other n - 1 points and the rest of a row
 * is 0, a negative kMin acts as 0, kMax <= 0 writes nothing.
 * The nearest candidates come from a k-d tree where that is faster (about
 * dim <= log2(n) - 2 and kMax < n/2) and from a scan of every distance
 * otherwise, with the same result. A row whose kMax + 1 nearest distances tie
 * is left to the scan of that row, and a cloud whose rows mostly tie
 * (integer grids, many duplicates) to the scan from its first rows on: such
 * a cloud costs O(n^2 dim) time as without the tree, and beyond that no more
 * than the tree's build. Scratch O(n*dim + n + kMax); when it cannot be
 * obtained nothing is written. */
QUORVEX_API void estimK_RML(const double *points, const double *weights, const int32_t *n, const int32_t *dim,
                            const int32_t *kMin, const int32_t *kMax, const double *angleLimit,
                            int32_t *neighbours) QUORVEX_NOEXCEPT;

/* Host entry point. The rows *first .. *first + *count - 1 (0-based) of
 * exactly the table estimK_RML writes for the same arguments, bit for bit,
 * into neighbours[0 .. count*kMax - 1]: a row depends on the cloud alone, not
 * on the rows computed with it, so a host may share the rows of one cloud
 * out among threads, one call per thread. Each call builds its own spatial
 * index (about a tenth of the time of the whole cloud's selection in 2-D and
 * 3-D); calls made side by side build theirs side by side, and
 * estimK_RML_index_rows reads one index that they all share instead. Unlike estimK_RML
 * it checks its arguments and writes *status on every call, the checks in
 * this order: *n < 0 (QUORVEX_STATUS_NEGATIVE_N), *dim < 1
 * (QUORVEX_STATUS_DIMENSION), not 0 <= *kMin <= *kMax <= max(*n - 1, 0)
 * (QUORVEX_STATUS_NEIGHBOUR_COUNTS), a NaN *angleLimit (QUORVEX_STATUS_ANGLE),
 * a range outside 0 .. *n (QUORVEX_STATUS_ROW_RANGE), a coordinate that is
 * not finite (QUORVEX_STATUS_POINT_NOT_FINITE), then scratch storage
 * (QUORVEX_STATUS_OUT_OF_MEMORY); on any status but QUORVEX_STATUS_OK nothing
 * else is written. Positions are formed in 64-bit arithmetic; a weight matrix
 * (weights[0] >= 0) is n x n. Available from version 1.3. */
QUORVEX_API void estimK_RML_rows(const double *points, const double *weights, const int32_t *n, const int32_t *dim,
                                 const int32_t *kMin, const int32_t *kMax, const double *angleLimit,
                                 const int32_t *first, const int32_t *count, int32_t *neighbours,
                                 int32_t *status) QUORVEX_NOEXCEPT;

/* ---- Shared neighbour index (from version 1.7) -----------------------------
 * The spatial index that estimK_RML builds in every call, written instead
 * into a buffer of doubles that the host allocates and owns, so that any
 * number of row-range calls, on threads or in other processes, read one
 * index. The buffer holds whole numbers and values only, no pointers: a
 * byte copy of it (to another process, over a network, to a file) reads the
 * same. It records the library version, n, dim, kMax and whether a k-d tree
 * (then: the tree's order of the points, the points in that order and each
 * node's box) or the scan of every distance (then: nothing more) serves the
 * cloud, chosen as estimK_RML chooses, and a checksum of the cloud's
 * coordinates and of the buffer.
 *
 * Sizes: 16 doubles for the scan; 16 + n + n*dim + 2*dim*(2^(L+1) - 1)
 * for the tree, L its depth (2^L leaves of at most 32 points, at least
 * n/32 of them), that is between 1 + 1.125*dim and 1 + 1.25*dim doubles a
 * point. A length is a double, whole and below
 * 2^53, so that a buffer may pass 2^31 - 1 doubles.
 *
 * A build: estimK_RML_index_size, allocate that many doubles (aligned for
 * doubles, as every host allocator gives), estimK_RML_index_build with
 * *parts = 1: the index is complete. Shared out: estimK_RML_index_build with
 * *parts = the subtrees wanted builds the top levels and writes the number P
 * of parts (a power of two, at least *parts unless the tree is shallower, or
 * 0 when nothing is left to do); then estimK_RML_index_part for each part
 * 0 .. P-1, in any order and side by side (each writes only its own subtree's
 * share of the buffer); then estimK_RML_index_seal. The buffer ends the same,
 * bit for bit, whatever the split and whatever it held before.
 *
 * Every call writes *status, its checks in the order of the codes named
 * below and on any status but QUORVEX_STATUS_OK nothing else. A call that
 * reads a buffer checks it before it reads anything else of it: the length
 * and header against the call's n, dim and kMax (QUORVEX_STATUS_INDEX_MISMATCH
 * for another n, dim, kMax or library version; QUORVEX_STATUS_INDEX_CORRUPT
 * for a header this library never writes, or a length that is not the
 * header's), every stored position a point of the cloud and, once sealed,
 * all of them a permutation (n bits of scratch), the buffer's checksum
 * (QUORVEX_STATUS_INDEX_CORRUPT) and the cloud's (QUORVEX_STATUS_INDEX_MISMATCH,
 * O(n*dim)). No buffer, however forged, makes a call read or write outside
 * it and the caller's vectors; a forged buffer that passes the checksums can
 * only give other rows. */

/* The length in doubles of the index of a cloud of n points in dim
 * coordinates for kMax candidates. Checks *n < 0 (QUORVEX_STATUS_NEGATIVE_N),
 * *dim < 1 (QUORVEX_STATUS_DIMENSION), not 0 <= *kMax <= max(*n - 1, 0)
 * (QUORVEX_STATUS_NEIGHBOUR_COUNTS); writes *length and *status. */
QUORVEX_API void estimK_RML_index_size(const int32_t *n, const int32_t *dim, const int32_t *kMax, double *length,
                                       int32_t *status) QUORVEX_NOEXCEPT;

/* Builds the index of points[n*dim] into index[0 .. *length - 1]: whole
 * (and sealed) when *parts <= 1, writing *parts = 0; otherwise the top
 * levels only, writing *parts = P, the number of estimK_RML_index_part calls
 * still to make before estimK_RML_index_seal (0 when the scan serves the
 * cloud or the tree has no levels to share: the index is then complete).
 * Checks as estimK_RML_index_size, then a coordinate that is not finite
 * (QUORVEX_STATUS_POINT_NOT_FINITE), then *length against the size
 * (QUORVEX_STATUS_INDEX_MISMATCH). O(n*dim) for the header and the top
 * levels' share of O(n log n) for the tree; no scratch. */
QUORVEX_API void estimK_RML_index_build(const double *points, const int32_t *n, const int32_t *dim, const int32_t *kMax,
                                        int32_t *parts, double *index, const double *length,
                                        int32_t *status) QUORVEX_NOEXCEPT;

/* Builds part *part (0 .. *parts - 1) of an index whose top levels
 * estimK_RML_index_build wrote with *parts = P: the subtree of that part,
 * into its own positions of the buffer, so that calls for different parts
 * may run side by side on one buffer. It reads the points from the buffer,
 * where the build copied them. Checks as estimK_RML_index_size, then *parts
 * (a power of two not above what the tree can split into) and *part
 * (QUORVEX_STATUS_ROW_RANGE, also for an index of the scan), then the
 * header and the part's stored positions. No scratch. */
QUORVEX_API void estimK_RML_index_part(const int32_t *n, const int32_t *dim, const int32_t *kMax, const int32_t *parts,
                                       const int32_t *part, double *index, const double *length,
                                       int32_t *status) QUORVEX_NOEXCEPT;

/* The last step of a shared build: after every part, records the checksums
 * of the cloud and of the buffer. Checks as estimK_RML_index_build's first
 * four, then scratch (QUORVEX_STATUS_OUT_OF_MEMORY), then the header and the
 * stored positions (a permutation). O(n*dim). */
QUORVEX_API void estimK_RML_index_seal(const double *points, const int32_t *n, const int32_t *dim, const int32_t *kMax,
                                       double *index, const double *length, int32_t *status) QUORVEX_NOEXCEPT;

/* estimK_RML_rows through a built index: the rows *first .. *first + *count
 * - 1 of exactly the table estimK_RML writes for the same arguments, bit for
 * bit, into neighbours[0 .. count*kMax - 1], with the index read instead of
 * built. The rows of the range are searched in the index's order (points
 * near in space one after the other) and written in the caller's. With
 * *inIndexOrder != 0 the range is one of positions in the index's order
 * instead (for the scan, the caller's order), each a point near the one
 * before, and neighbours is the whole n x kMax table: each row of the range
 * goes to its point's place, the others are not written. Blocks of the
 * index's order keep each thread to one region of the cloud, which pays
 * once the cloud outgrows the caches. The checks of estimK_RML_rows in its
 * order, then scratch
 * (QUORVEX_STATUS_OUT_OF_MEMORY; O(n + kMax), as estimK_RML without the
 * tree), then the index (QUORVEX_STATUS_INDEX_MISMATCH,
 * QUORVEX_STATUS_INDEX_CORRUPT). The index is only read: any number of calls
 * may share one buffer at once. */
QUORVEX_API void estimK_RML_index_rows(const double *points, const double *weights, const int32_t *n,
                                       const int32_t *dim, const int32_t *kMin, const int32_t *kMax,
                                       const double *angleLimit, const double *index, const double *length,
                                       const int32_t *first, const int32_t *count, const int32_t *inIndexOrder,
                                       int32_t *neighbours, int32_t *status) QUORVEX_NOEXCEPT;

/* ---- Randomised agglomerative clustering ----------------------------------- */

/* Host entry point. Clusters n objects from the n x n matrix `distances`,
 * merging two clusters per pass, drawn at random with odds growing with the
 * inverse of their mean distance, until no pair with a positive score is left;
 * a pair with a distance equal to *missing (IEEE equality: a NaN marker never
 * matches) between them never merges. Adds 1 to sizeCounts[s-1] for every
 * final cluster of size s (never clears it). Reads distances[0..n*n-1], *n,
 * *missing and *seed; n <= 0 adds nothing.
 *
 * The score and the member order. A cluster is named by its lowest point;
 * its members are in the order they joined (its own, then those of each
 * cluster merged into it, in theirs). Each pass scores every pair of
 * clusters e < f: the W(a, b) over e's members a in member order and, for
 * each a, over f's members b in member order, added one at a time to 0.0;
 * the score is 1.0 / (sum / (size(e) * size(f))), the size product a 32-bit
 * integer, or 0 when some W(a, b) equals *missing. W starts as distances;
 * when f merges into g, every W(g, l) becomes W(f, l) where that is smaller
 * or *missing (unless W(g, l) is *missing), and then W(l, g) = W(g, l).
 *
 * The draw. The candidates of a pass are its pairs of positive score; with
 * best the highest score, candidate j weighs w_j, the number of y in
 * 0..32767 with score_j >= (y * best) / 32767.0 (the product first), and the
 * pass merges candidate j with probability w_j / (the sum of every w): that
 * of a loop of tries that each pick a candidate uniformly and accept it for
 * a uniform y, which the library does not run. The call ends when best is
 * not positive.
 *
 * The draws come from a generator of the call's own, seeded from *seed (any
 * int32 value, negative included): the same seed on the same input gives the
 * same result, in every process and on every thread, within one version of
 * the library. Seeds that differ by one give unrelated runs. For independent
 * runs a host passes seeds drawn from its own generator (from R's .C, for
 * instance, an integer drawn with sample.int, so that set.seed() makes the
 * whole analysis reproducible).
 *
 * Seeds are 32-bit, so one input has at most 2^32 different runs. Among r
 * seeds drawn at random some two coincide with probability
 * 1 - exp(-r^2 / 2^33) (one in a thousand at r = 3000, even odds near
 * r = 77000), and a coincidence repeats a run exactly; but the share of
 * runs so repeated is only about r / 2^33 (one in 8600 at a million runs),
 * which leaves a histogram summed over many runs practically unaffected.
 * Available from version 1.1. */
QUORVEX_API void rand_hclust_seeded(const double *distances, const int32_t *n, const double *missing,
                                    int32_t *sizeCounts, const int32_t *seed) QUORVEX_NOEXCEPT;

/* Host entry point. rand_hclust_seeded with *seed = the low 32 bits of the
 * calendar time in whole seconds, time(NULL), taken as a two's-complement
 * int32: two calls in the same second on the same input give the same
 * result, and calls from a loop, from several threads or from processes
 * started together mostly repeat one run. Reads distances[0..n*n-1], *n and
 * *missing; n <= 0 adds nothing. To accumulate a distribution over repeated
 * calls, call rand_hclust_seeded with seeds of the host's own instead. */
QUORVEX_API void rand_hclust(const double *distances, const int32_t *n, const double *missing,
                             int32_t *sizeCounts) QUORVEX_NOEXCEPT;

/* Host entry point. rand_hclust_seeded on condensed distances: distances
 * holds the n(n-1)/2 pairs a < b once, by rows (a ascending, then b), the
 * order of SciPy's pdist and of R's dist (whose lower triangle by columns is
 * the same sequence); it may be null when n <= 1. For any seed it adds
 * exactly what rand_hclust_seeded adds on the symmetric n x n matrix with
 * these pairs, whatever that matrix's diagonal: the same draws and merges,
 * bit for bit. Any value may be the marker, and distances need not be finite.
 * Writes *status on every call: QUORVEX_STATUS_NEGATIVE_N for *n < 0,
 * QUORVEX_STATUS_TOO_LARGE for *n > 46340 (n*n must stay below 2^31, as for
 * every clustering export), QUORVEX_STATUS_OUT_OF_MEMORY when scratch
 * storage cannot be obtained, else QUORVEX_STATUS_OK; on any status but
 * QUORVEX_STATUS_OK nothing else is written. Reads distances[0 ..
 * n(n-1)/2 - 1], *n, *missing and *seed. The distances are read in place,
 * and the scratch is about 4.8 n^2 bytes (4 n^2 of them touched only as
 * clusters form), against 9 n^2 for rand_hclust_seeded, where every
 * distance but the markers is finite with its largest magnitude within
 * 2^-900 .. 2^900 (or all are small integers); other distances take about
 * 9 n^2 bytes, and a run whose tied sums cost more exact recomputation
 * than rescoring would moves on to another 8 n^2. Scores spread over more
 * than 255 binary exponents (distances 2^255 and more apart) take another
 * 0.5 n^2, n^2 while the index moves to wider codes. Available from
 * version 1.6. */
QUORVEX_API void rand_hclust_condensed(const double *distances, const int32_t *n, const double *missing,
                                       int32_t *sizeCounts, const int32_t *seed, int32_t *status) QUORVEX_NOEXCEPT;

/* Host entry point. rand_hclust_seeded with a status: the same histogram, bit
 * for bit, for *n up to 46340, and *status written on every call with the
 * codes of rand_hclust_condensed (QUORVEX_STATUS_NEGATIVE_N,
 * QUORVEX_STATUS_TOO_LARGE, QUORVEX_STATUS_OUT_OF_MEMORY or
 * QUORVEX_STATUS_OK); on any status but QUORVEX_STATUS_OK nothing else is
 * written. Available from version 1.8. */
QUORVEX_API void rand_hclust_seeded_status(const double *distances, const int32_t *n, const double *missing,
                                           int32_t *sizeCounts, const int32_t *seed, int32_t *status) QUORVEX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUORVEX_H */
