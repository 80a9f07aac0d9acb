// Large scratch arrays of the clustering, backed by huge pages where the
// system offers them.
#pragma once

#include "scratch.h"

#include <cstddef>
#include <new>

namespace quorvex::cluster {

// Asks the system to back the array with huge pages: arrays read at the
// stride of a row of an n x n matrix touch a new page at every step, and
// with small pages most such reads also miss the address cache. It must
// come before the array is first written. A hint only; nothing changes
// when it is refused.
void prefer_huge_pages(void *data, std::size_t bytes) noexcept;

// An array of `count` elements, left unwritten, or null.
template <class T>
Scratch<T> try_large_scratch(std::size_t count) noexcept {
    Scratch<T> array(new (std::nothrow) T[count]);
    if (array) prefer_huge_pages(array.get(), count * sizeof(T));
    return array;
}

}  // namespace quorvex::cluster
