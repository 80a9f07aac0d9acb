// The only code of the library that prints or ends the process (apart from
// the bound checks that the sanitizer builds compile in).
#include "assign/hungarian_report.h"

#include "assign/hungarian.h"

#include <cstdio>
#include <cstdlib>

namespace quorvex::assign {

#if defined(QUORVEX_SILENT_EDGES)
// A host build whose own code calls only the status forms (the R package,
// whose process must neither print to stderr nor end): the printing edges
// are compiled, as every source is, but report nothing. Their outputs stay
// unwritten on every failure all the same.
void report(const Outcome &) noexcept {}
#else
void report(const Outcome &outcome) noexcept {
    switch (outcome.status) {
    case Status::solved:
        return;
    case Status::out_of_memory:
        if (outcome.function)
            std::fprintf(stderr, "Out of memory in %s, (%s, line %d).\n", outcome.function, kUnitName, outcome.line);
        return;
    case Status::failed_check:
        // The solver itself is broken: its result must not reach the caller
        // as if it were an answer. _Exit, because the host's exit handlers
        // would run on a state that can no longer be trusted.
        std::fputs("hungarian_solve: the assignment failed its optimality self-check\n", stderr);
        std::_Exit(EXIT_FAILURE);
    }
}
#endif

}  // namespace quorvex::assign
