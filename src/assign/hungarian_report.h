// How the library's own C edges report an outcome of the solver or of the
// label matching. Host builds that report otherwise leave this out, together
// with the edges (src/assign/sources.cmake).
#pragma once

#include "assign/outcome.h"

namespace quorvex::assign {

// solved: nothing. out_of_memory: the unit's out-of-memory line on stderr,
// when the outcome names a function, then returns. failed_check: one line
// naming hungarian_solve on stderr, then ends the process with a failure
// status.
void report(const Outcome &outcome) noexcept;

}  // namespace quorvex::assign
