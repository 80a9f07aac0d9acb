// The library as the Python suite's failing-scratch table loads it: every
// scratch request can be made to fail (failing_scratch.h, shared with the R
// package's test build).
#include "failing_scratch.h"

extern "C" __attribute__((visibility("default"))) long quorvex_scratch_failure(long grants) noexcept {
    return quorvex::failing::exchange(grants);
}
