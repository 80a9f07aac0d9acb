// What a call of the solver or of the label matching came to. The kernel
// hands it back instead of printing or ending the process, so that each
// host build decides how to report it: the library's C edges through
// report() (hungarian_report.h), another host after its own frames are gone.
#pragma once

namespace quorvex::assign {

enum class Status : int { solved = 0, out_of_memory = 1, failed_check = 2 };

// For out_of_memory: the function ("hungarian_init" or "hungarian_solve")
// and the source line of the failed allocation, as the out-of-memory line
// names them; null/0 otherwise. The label matching's own table is not one of
// the solver's allocations, so that line does not name it: when the table
// cannot be obtained the status is out_of_memory with null/0.
struct Outcome {
    Status status;
    const char *function;
    int line;
};

inline constexpr Outcome kSolved{Status::solved, nullptr, 0};
inline constexpr Outcome kFailedCheck{Status::failed_check, nullptr, 0};

constexpr Outcome out_of_memory(const char *function, int line) { return {Status::out_of_memory, function, line}; }

}  // namespace quorvex::assign
