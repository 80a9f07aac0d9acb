// Shared pieces of the package's compiled glue. The R functions check their
// arguments; the glue checks again what it relies on for memory safety
// (types, lengths, ranges), so a direct .Call with wrong arguments fails
// with an error instead of reading or writing out of bounds.
//
// Scratch storage comes from R_alloc: R releases it when the .Call returns,
// also when an error or an interrupt unwinds the call, so no C++ object with
// a destructor may live in a frame that R can unwind.
#pragma once

#include <cstddef>
#include <cstdint>

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

namespace quorvex::r {

// Codes the glue hands back to R, where glue_status() turns each into an
// error naming the argument.
enum Status : int {
    kOk = 0,
    kMissingEntry = 1,      // NA or NaN entry at detail (row, column)
    kNegativeEntry = 2,     // negative entry at detail (row, column)
    kTooManyEntries = 3,    // more stored entries than 32-bit offsets hold
    kOutOfMemory = 4,       // the library's own scratch could not be obtained
    kFailedCheck = 5,       // the solver's self-check failed (detail: line)
    kLibraryStatus = 6,     // a status the R side should have made impossible
    kAsymmetric = 7,        // a matrix that should be symmetric is not at detail
    kNegativeInfinity = 8,  // a -Inf entry at detail (row, column)
};

// list(status, detail, value): the shape every glue routine returns, so the
// R side can raise its errors after the compiled code has returned.
SEXP result(int status, std::int64_t first, std::int64_t second, SEXP value);
inline SEXP success(SEXP value) { return result(kOk, 0, 0, value); }

// Scratch of `count` elements (at least one, so a pointer is never null).
template <class T>
T *scratch(std::size_t count) {
    return reinterpret_cast<T *>(R_alloc(count > 0 ? count : 1, sizeof(T)));
}

// The value of a length-one integer or logical argument, or an error.
int single_int(SEXP x, const char *name);

// The extent of a square matrix argument (a numeric, integer or logical
// vector of length n * n), or an error.
std::int32_t square_extent(SEXP x, const char *name);

}  // namespace quorvex::r
