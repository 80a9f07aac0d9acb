// Large scratch arrays of the clustering, backed by huge pages where the
// system offers them.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace quorvex::cluster {

// Asks the system to back the array with huge pages: arrays read at the
// stride of a row of an n x n matrix touch a new page at every step, and
// with small pages most such reads also miss the address cache. It must
// come before the array is first written. A hint only; nothing changes
// when it is refused.
void prefer_huge_pages(void *data, std::size_t bytes) noexcept;

// Arrays of kLargeArray bytes or more start on a huge page (2 MB on x86-64
// and arm64 Linux) and fill whole ones, so that all of them can be backed
// so; smaller ones, for which a huge page would be mostly waste, are
// allocated as usual. The deleter remembers which.
inline constexpr std::size_t kHugePage = std::size_t{1} << 21;
inline constexpr std::size_t kLargeArray = std::size_t{1} << 20;

struct LargeDelete {
    bool huge = false;
    void operator()(void *data) const noexcept {
        if (huge)
            ::operator delete[](data, std::align_val_t{kHugePage});
        else
            ::operator delete[](data);
    }
};

// For element types that need no construction.
template <class T>
using LargeScratch = std::unique_ptr<T[], LargeDelete>;

// An array of `count` elements, left unwritten, or null (also when its
// size in bytes, rounded up to whole huge pages, would not fit a size_t).
template <class T>
LargeScratch<T> try_large_scratch(std::size_t count) noexcept {
    if (count > (std::numeric_limits<std::size_t>::max() - kHugePage) / sizeof(T)) return LargeScratch<T>();
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kLargeArray) return LargeScratch<T>(static_cast<T *>(::operator new[](bytes, std::nothrow)));
    const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *data = ::operator new[](whole, std::align_val_t{kHugePage}, std::nothrow);
    if (data) prefer_huge_pages(data, whole);
    return LargeScratch<T>(static_cast<T *>(data), LargeDelete{true});
}

}  // namespace quorvex::cluster
