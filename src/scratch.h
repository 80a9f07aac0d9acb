// Scratch storage that reports failure instead of throwing: every routine
// obtains all of its scratch before it writes an output, so a failed
// allocation can return with the host's vectors untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace quorvex {

template <class T>
using Scratch = std::unique_ptr<T[]>;

// No object may be larger than PTRDIFF_MAX bytes, and a new[] asked for
// more throws std::bad_array_new_length even in its nothrow form; such a
// count is refused here so that it takes the out-of-memory path.
template <class T>
constexpr bool fits_one_object(std::size_t count) noexcept {
    return count <= static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T);
}

// Value-initialised (zero-filled) array of `count` elements, or null.
template <class T>
Scratch<T> try_scratch(std::size_t count) noexcept {
    if (!fits_one_object<T>(count)) return nullptr;
    return Scratch<T>(new (std::nothrow) T[count]());
}

// An array of `count` elements left uninitialised, or null: for arrays
// whose every element is written before it is read.
template <class T>
Scratch<T> try_scratch_for_overwrite(std::size_t count) noexcept {
    if (!fits_one_object<T>(count)) return nullptr;
    return Scratch<T>(new (std::nothrow) T[count]);
}

// Runs a core routine at the C boundary: no exception may cross it. Cores
// obtain their storage before writing outputs, so a std::bad_alloc (or any
// other exception from the standard library) ends the call with the outputs
// untouched.
template <class F>
void run_at_edge(F &&body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace quorvex
