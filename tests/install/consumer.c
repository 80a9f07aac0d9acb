/* A plain C host of the installed library. */
#include <quorvex.h>
#include <stdio.h>

int main(void) {
    const int32_t values[] = {5, 0, 7, 0};
    int32_t p = checkZero(values, 4);
    printf("checkZero -> %d\n", (int)p);
    return p == 1 ? 0 : 1;
}
