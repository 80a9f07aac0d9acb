/* A plain C host of the installed library: a routine of 1.0 and ones added in
 * 1.1 to 1.8, whose symbol versions the loader must find. */
#include <quorvex.h>
#include <math.h>
#include <stdio.h>

#if QUORVEX_VERSION_MAJOR != 1 || QUORVEX_VERSION_MINOR < 8
#  error "the installed header is not version 1.8 or later"
#endif

int main(void) {
    const int32_t values[] = {5, 0, 7, 0};
    int32_t p = checkZero(values, 4);
    printf("checkZero -> %d\n", (int)p);

    /* Two groups that a missing distance (-1) keeps apart: two clusters of
     * two, whatever the seed. */
    const double distances[16] = {0, 1, -1, -1, 1, 0, -1, -1, -1, -1, 0, 2, -1, -1, 2, 0};
    const int32_t n = 4, seed = -7;
    const double missing = -1.0;
    int32_t counts[4] = {0, 0, 0, 0};
    rand_hclust_seeded(distances, &n, &missing, counts, &seed);
    printf("rand_hclust_seeded -> %d %d %d %d\n", (int)counts[0], (int)counts[1], (int)counts[2], (int)counts[3]);

    /* The same pairs, condensed, and the square matrix with a status. */
    const double pairs[6] = {1, -1, -1, -1, -1, 2};
    int32_t from_pairs[4] = {0, 0, 0, 0}, with_status[4] = {0, 0, 0, 0};
    int32_t pairs_status = -1, square_status = -1;
    rand_hclust_condensed(pairs, &n, &missing, from_pairs, &seed, &pairs_status);
    rand_hclust_seeded_status(distances, &n, &missing, with_status, &seed, &square_status);
    printf("rand_hclust_condensed -> status %d, %d %d %d %d\n", (int)pairs_status, (int)from_pairs[0],
           (int)from_pairs[1], (int)from_pairs[2], (int)from_pairs[3]);
    const int condensed_ok = pairs_status == QUORVEX_STATUS_OK && square_status == QUORVEX_STATUS_OK &&
                             from_pairs[1] == 2 && with_status[1] == 2 && from_pairs[0] == 0 && with_status[0] == 0;

    /* The path 0 -> 1 -> 2 in compressed rows; node 3 stands apart. */
    const int32_t rowStart[5] = {0, 1, 2, 2, 2}, columns[2] = {1, 2};
    const double lengths[2] = {1.5, 2.0};
    const int32_t source = 1;
    double paths[12];
    int32_t status = -1;
    dijkstraSparse(rowStart, columns, lengths, &n, &source, paths, &status);
    printf("dijkstraSparse -> status %d, distances %g %g %g %g\n", (int)status, paths[0], paths[1], paths[2], paths[3]);
    const int sparse_ok = status == QUORVEX_STATUS_OK && paths[2] == 3.5 && paths[3] == 9.0;

    /* From nodes 3 and 1 at once, no farther than 2.0; then the strong
     * components, each node on its own. */
    const int32_t sources[2] = {3, 1}, nSources = 2;
    const double limit = 2.0;
    int32_t origins[4], labels[4];
    dijkstraSparseSources(rowStart, columns, lengths, &n, sources, &nSources, &limit, paths, origins, &status);
    printf("dijkstraSparseSources -> status %d, origins %d %d %d %d\n", (int)status, (int)origins[0], (int)origins[1],
           (int)origins[2], (int)origins[3]);
    const int sources_ok = status == QUORVEX_STATUS_OK && paths[1] == 1.5 && paths[3] == 9.0 && origins[0] == 1 &&
                           origins[1] == 1 && origins[2] == 3 && origins[3] == 0;
    strongComponentsSparse(rowStart, columns, lengths, &n, labels, &status);
    printf("strongComponentsSparse -> status %d, labels %d %d %d %d\n", (int)status, (int)labels[0], (int)labels[1],
           (int)labels[2], (int)labels[3]);
    const int strong_ok =
        status == QUORVEX_STATUS_OK && labels[0] == 1 && labels[1] == 2 && labels[2] == 3 && labels[3] == 4;

    /* Rows 1 and 2 of the nearest neighbours of four points on a line. */
    const double line[4] = {0.0, 1.0, 3.0, 7.0}, no_weights = -1.0, angle = 0.0;
    const int32_t dim = 1, k = 1, first = 1, count = 2;
    int32_t rows[2] = {0, 0};
    estimK_RML_rows(line, &no_weights, &n, &dim, &k, &k, &angle, &first, &count, rows, &status);
    printf("estimK_RML_rows -> status %d, rows %d %d\n", (int)status, (int)rows[0], (int)rows[1]);
    const int rows_ok = status == QUORVEX_STATUS_OK && rows[0] == 1 && rows[1] == 2;

    /* The same rows through an index built once (the scan serves 4 points). */
    double length = 0.0, index[16];
    int32_t parts = 1, index_rows[2] = {0, 0};
    const int32_t caller_order = 0;
    estimK_RML_index_size(&n, &dim, &k, &length, &status);
    const int sized = status == QUORVEX_STATUS_OK && length == 16.0;
    if (sized) estimK_RML_index_build(line, &n, &dim, &k, &parts, index, &length, &status);
    if (sized && status == QUORVEX_STATUS_OK)
        estimK_RML_index_rows(line, &no_weights, &n, &dim, &k, &k, &angle, index, &length, &first, &count,
                              &caller_order, index_rows, &status);
    printf("estimK_RML_index_rows -> status %d, rows %d %d\n", (int)status, (int)index_rows[0], (int)index_rows[1]);
    const int index_ok = sized && status == QUORVEX_STATUS_OK && index_rows[0] == 1 && index_rows[1] == 2;

    /* A 3 x 2 real-valued assignment with a forbidden cell: rows 1 and 3
     * take columns 2 and 1, row 2 is left out. */
    const double costs[6] = {2.5, 0.5, 1.0, 4.0, 0.25, INFINITY};
    const int32_t three = 3, two = 2, minimise = 0;
    int32_t rowToCol[3] = {-1, -1, -1};
    solveAssignment(costs, &three, &two, &minimise, rowToCol, &status);
    printf("solveAssignment -> status %d, columns %d %d %d\n", (int)status, (int)rowToCol[0], (int)rowToCol[1],
           (int)rowToCol[2]);
    const int assign_ok = status == QUORVEX_STATUS_OK && rowToCol[0] == 2 && rowToCol[1] == 0 && rowToCol[2] == 1;

    return index_ok && assign_ok && condensed_ok && rows_ok && sparse_ok && sources_ok && strong_ok && p == 1 &&
                   counts[0] == 0 && counts[1] == 2 && counts[2] == 0 && counts[3] == 0
               ? 0
               : 1;
}
