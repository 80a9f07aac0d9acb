// The one line the assignment solver's C edges print when storage cannot be
// obtained, for every test that expects it: the exact text for a known
// function and line, and patterns for a line whose number the test does not
// know.
#pragma once

#include <cstdio>
#include <regex>
#include <string>

namespace quorvex::test {

inline std::string out_of_memory_line(const char *function, int line) {
    char text[128];
    std::snprintf(text, sizeof text, "Out of memory in %s, (hungarian, line %d).\n", function, line);
    return text;
}

namespace solver_messages_detail {
inline std::string pattern_for(const char *function) {
    return std::string("Out of memory in ") + function + R"(, \(hungarian, line [1-9][0-9]*\)\.
)";
}
}  // namespace solver_messages_detail

// Exactly one line from hungarian_init, or from hungarian_solve.
inline const std::regex &init_out_of_memory() {
    static const std::regex line(solver_messages_detail::pattern_for("hungarian_init"));
    return line;
}
inline const std::regex &solve_out_of_memory() {
    static const std::regex line(solver_messages_detail::pattern_for("hungarian_solve"));
    return line;
}
// Any number of lines from either: one for each solver call that failed,
// for a caller whose failed request may come before the solver is reached.
inline const std::regex &any_solver_out_of_memory() {
    static const std::regex lines("(" + solver_messages_detail::pattern_for("hungarian_(init|solve)") + ")*");
    return lines;
}

}  // namespace quorvex::test
