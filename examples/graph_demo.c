/* A small C host of the graph routines: labels the components of a bundled
 * road map and prints the shortest routes from its first town. */
#include <quorvex.h>
#include <stdio.h>

#define TOWNS 8

static const char *const names[TOWNS] = {"Aldford", "Brook", "Carrow", "Dunmere", "Eastby", "Fenwick", "Gorse", "Harl"};

/* Road lengths in km, 0 where there is no road; roads run both ways.
 * Aldford-Brook-Carrow-Dunmere-Eastby form one network (with a short cut
 * Aldford-Carrow), Fenwick-Gorse another, and Harl has no road at all. */
static const double roads[TOWNS * TOWNS] = {
    /*          Ald   Bro   Car   Dun   Eas   Fen   Gor   Har */
    /* Ald */ 0.0, 4.0, 9.5, 0.0, 0.0, 0.0, 0.0, 0.0,
    /* Bro */ 4.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    /* Car */ 9.5, 3.0, 0.0, 2.5, 7.0, 0.0, 0.0, 0.0,
    /* Dun */ 0.0, 0.0, 2.5, 0.0, 1.5, 0.0, 0.0, 0.0,
    /* Eas */ 0.0, 0.0, 7.0, 1.5, 0.0, 0.0, 0.0, 0.0,
    /* Fen */ 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 6.0, 0.0,
    /* Gor */ 0.0, 0.0, 0.0, 0.0, 0.0, 6.0, 0.0, 0.0,
    /* Har */ 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
};

static void print_route(const double *paths, int town) {
    int hops = (int)paths[2 * TOWNS + town];
    int route[TOWNS];
    int k = hops;
    route[k] = town;
    while (k > 0) {
        route[k - 1] = (int)paths[TOWNS + route[k]] - 1;
        --k;
    }
    for (k = 0; k <= hops; ++k) printf("%s%s", k ? " - " : "", names[route[k]]);
}

int main(void) {
    const int32_t n = TOWNS;
    int32_t sweep[TOWNS], propagation[TOWNS];
    const int32_t symmetric = 1, any_matrix = 0;
    getConnex(roads, &n, &symmetric, sweep);
    getConnex(roads, &n, &any_matrix, propagation);

    printf("Road networks (label = number of the first town of the network):\n");
    for (int t = 0; t < TOWNS; ++t)
        printf("  %-8s sweep %d, propagation %d\n", names[t], (int)sweep[t], (int)propagation[t]);

    const int32_t source = 1;
    double paths[3 * TOWNS];
    dijkstra(roads, &n, &source, paths);
    printf("\nShortest routes from %s:\n", names[source - 1]);
    for (int t = 0; t < TOWNS; ++t) {
        if (t != source - 1 && paths[TOWNS + t] == 0.0) {
            printf("  %-8s unreachable (distance value %.1f)\n", names[t], paths[t]);
            continue;
        }
        printf("  %-8s %5.1f km, %d road(s): ", names[t], paths[t], (int)paths[2 * TOWNS + t]);
        print_route(paths, t);
        printf("\n");
    }
    return 0;
}
